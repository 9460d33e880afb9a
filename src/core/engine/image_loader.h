// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine/memory_budget.h"

#include <QByteArray>
#include <QImage>

// Above this many pixels a photo is refused before it is decoded: 200 megapixels is far
// beyond any camera or phone photo, and stamping one already needs about 800 MB for the
// raster plus its PNG.
inline constexpr qint64 kMaxImagePixels = 200'000'000;

// No photo format packs more pixels than this into one byte of its file: deflate (PNG)
// tops out near 8,300 one-bit pixels per byte, LZW (GIF) near 11,000, JPEG near 260. A
// file declaring more, above a few megapixels where memory starts to matter, is damaged
// or a decompression bomb, and is refused before anything is allocated.
inline constexpr qint64 kMaxPixelsPerFileByte = 20'000;
inline constexpr qint64 kPixelsAlwaysPlausible = 4'000'000;

// A decoded photo together with the memory reserved for it and for the caller's work on
// it; the reservation goes back to MemoryBudget::global() when this is destroyed.
struct LoadedImage {
    QImage image;
    MemoryReservation reservation;
};

// Decodes an image file held in memory, whatever its name says: the format is read from
// the content and only photo formats are accepted (jpeg, png, bmp, gif, webp, tiff, and
// HEIC/AVIF through heif_decoder.h). The
// EXIF orientation is applied, so the result has the upright size; of an animation the
// first frame is returned.
// Before decoding, the memory for the pixels the header declares plus
// `workBytesPerPixel` per pixel for the caller is reserved from MemoryBudget::global(),
// waiting while other work holds it.
// Throws WatermarkError with the decoder's message when the bytes cannot be decoded, and
// with a message of its own for a refused format, a photo above kMaxImagePixels or above
// the memory budget, an implausibly small file for its size, or pixel data that ends
// early (a damaged file is never returned padded with filler).
// Thread-safe.
LoadedImage loadImageForWork(const QByteArray &bytes, int workBytesPerPixel);

// The same for callers that only need the pixels: the reservation covers the decoding.
QImage loadImage(const QByteArray &bytes);
