// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

// HEIF photos (HEIC from phones, AVIF), which Qt's image plugins do not read.

// Whether the bytes start like a HEIF file (an ISO base media "ftyp" box with a HEIF or
// AVIF brand), whatever the file is named.
bool isHeif(const QByteArray &bytes);

// The upright size the primary image's boxes declare, read without decoding any pixel;
// invalid when the file cannot be read that far. Thread-safe.
QSize heifUprightSize(const QByteArray &bytes);

// Decodes the primary image of a HEIF file upright (its rotation and mirroring applied),
// with its ICC or nclx colour space. `beforeDecoding` is given the upright size the boxes
// declare before any pixel is decoded, to refuse it (by throwing) or reserve its memory.
// Throws WatermarkError with libheif's message for a broken, truncated or unsupported
// file. Thread-safe.
QImage decodeHeif(const QByteArray &bytes, const std::function<void(const QSize &)> &beforeDecoding);
