// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// HEIF photos (HEIC from phones, AVIF), which Qt's image plugins do not read.

// Whether the bytes start like a HEIF file (an ISO base media "ftyp" box with a HEIF or
// AVIF brand), whatever the file is named.
bool isHeif(const QByteArray &bytes);

// Decodes the primary image of a HEIF file upright (its rotation and mirroring applied),
// with its ICC or nclx colour space. The size is checked against kMaxImagePixels before
// anything is decoded. Throws WatermarkError with libheif's message for a broken,
// truncated or unsupported file. Thread-safe.
QImage decodeHeif(const QByteArray &bytes);
