// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// Encodes an image as a baseline JPEG at `quality` (1..100), 4:2:0, with no metadata but
// the image's ICC profile when it has a colour space. Transparent pixels are laid over
// white, since JPEG has no alpha. Returns empty bytes for a null image or on failure.
// Thread-safe.
QByteArray encodeJpeg(const QImage &image, int quality);
