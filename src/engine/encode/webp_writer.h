// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// Encodes an image as a lossy WebP at `quality` (1..100) through Qt's WebP plugin, which
// stores the colour profile and no other metadata. Returns empty bytes on failure.
// Thread-safe.
QByteArray encodeWebp(const QImage &image, int quality);
