// SPDX-License-Identifier: MIT
#pragma once

#include "engine/memory/memory_budget.h"

#include <QByteArray>
#include <QImage>

// Above this many pixels a photo is refused before it is decoded: 200 megapixels is far
// beyond any camera or phone photo, and stamping one already needs about 800 MB for the
// raster plus its PNG.
inline constexpr qint64 kMaxImagePixels = 200'000'000;

// Above a few megapixels, where memory and time start to matter, a file must hold at
// least one byte for every so many pixels it declares, or it is refused before anything
// is allocated: more is damage or a file built to exhaust the machine. The figures sit
// above what each format's coding reaches on a flat picture: JPEG's Huffman codes about
// 500 pixels per byte (arithmetic coding goes further, and stays under 1,000 but for
// blank pictures), deflate (PNG, TIFF) 8,300 one-bit pixels, LZW (GIF) 2,700 whatever
// the depth; a BMP's run-length codes skip whole regions in four bytes, so only its
// uncompressed shapes are bounded by this. WebP, HEIC and AVIF skip whole blocks too,
// but a photo in them takes a byte for every 5 to 50 pixels: 2,000 leaves room for flat
// scans of documents and refuses a 10 KB file declaring 200 megapixels.
inline constexpr qint64 kPixelsAlwaysPlausible = 4'000'000;
qint64 maxPixelsPerFileByte(const QByteArray &format);

// A decoded photo together with the memory reserved for it and for the caller's work on
// it; the reservation goes back to MemoryBudget::global() when this is destroyed.
struct LoadedImage {
    QImage image;
    MemoryReservation reservation;
    // The upright size the caller's result has: the photo's own, or less when it was
    // asked for a long edge; larger than the image's when it was decoded to fit a bound.
    QSize outputSize;
};

// The size a photo of `upright` size takes with its long edge at `longEdge` pixels, its
// proportions kept (the short edge rounded, at least one pixel); a photo that is not
// larger, or a `longEdge` of 0, keeps its own size.
QSize sizeForLongEdge(const QSize &upright, int longEdge);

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
// the memory budget, an implausibly small file for its size (maxPixelsPerFileByte), or
// pixel data that does not make up the whole picture the file declares (a damaged file
// is never returned padded with filler), found from the data itself whatever logging is
// configured. Throws WorkCancelled when this thread's work is cancelled
// (work_cancellation.h) while it decodes.
// With a `longEdge` above 0, a photo larger than that is decoded at sizeForLongEdge(), and
// with a valid `fitBound`, one larger than the bound at the size fitWithin() would give it
// (display_image.h); with both, the long-edge size fitted to the bound. A JPEG goes
// through libjpeg's reduced-size decoding, which costs a fraction of the full decode, and
// is then scaled smoothly to the exact size; any other format is decoded whole and scaled
// smoothly. The memory reserved follows the size decoded: less for a JPEG decoded small.
// Thread-safe.
LoadedImage loadImageForWork(
    const QByteArray &bytes, int workBytesPerPixel, const QSize &fitBound = {}, int longEdge = 0);

// The same for callers that only need the pixels: the reservation covers the decoding.
QImage loadImage(const QByteArray &bytes);
