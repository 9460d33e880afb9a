// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// Above this many pixels a photo is refused before it is decoded: 200 megapixels is far
// beyond any camera or phone photo, and stamping one already needs about 800 MB for the
// raster plus its PNG.
inline constexpr qint64 kMaxImagePixels = 200'000'000;

// Decodes an image file held in memory, whatever its name says: the format is read from
// the content and only photo formats are accepted (jpeg, png, bmp, gif, webp, tiff, and
// HEIC/AVIF through heif_decoder.h). The
// EXIF orientation is applied, so the result has the upright size; of an animation the
// first frame is returned.
// Throws WatermarkError with the decoder's message when the bytes cannot be decoded, and
// with a message of its own for a refused format or a photo above kMaxImagePixels.
// Thread-safe.
QImage loadImage(const QByteArray &bytes);
