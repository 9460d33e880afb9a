// SPDX-License-Identifier: MIT
#pragma once

#include "engine/encode/zlib_chunks.h"

#include <QByteArray>
#include <QImage>

#include <optional>

// From this mean magnitude of the filtered bytes (read as signed) of its first rows on, a band is
// sensor noise: kNoisyDeflate is as small as any method there and row filters beat
// unfiltered rows. Below it the band is smooth and gets kSmoothDeflate. Figures in
// bench/README.md.
inline constexpr double kNoisyMeanCost = 4.0;
// Raw bytes per band of rows: each band is filtered and compressed as one task. Smaller
// bands balance the threads better; larger ones lose less history at their starts.
inline constexpr qsizetype kPngBandBytes = 4'000'000;

// How the rows of one band are given to deflate.
enum class PngRows {
    Filtered, // each row with the filter that predicts it best
    Unfiltered, // as they are: the repeated copies of a stamp then match whole
};

// Choices the encoder otherwise makes per band of rows by measurement; tests and the
// benchmark force them.
struct PngEncoding {
    std::optional<DeflateMethod> method;
    std::optional<PngRows> rows;
    int rowsPerBand = 0; // 0: about kPngBandBytes of raw bytes per band
};

// Encodes an image as PNG: 8-bit RGB when every pixel is opaque, 8-bit RGBA (not
// premultiplied) otherwise, no metadata but the colour space: an sRGB chunk for sRGB
// images, the image's ICC profile (iCCP) for any other colour space, nothing for an image
// without one. Bands of rows are filtered and compressed on the calling thread and the
// idle threads of the work pool (runOnIdleThreads), and joined into one zlib stream. Per
// band, noisy rows are filtered and compressed with kNoisyDeflate; smooth ones go
// unfiltered or filtered, whichever compresses smaller, to kSmoothDeflate.
// Returns empty bytes for a null image or when memory or compression fails. Thread-safe.
QByteArray encodePng(const QImage &image, const PngEncoding &encoding = {});
