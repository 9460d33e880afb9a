// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// The deflate levels that trade speed for size best on photos, chosen per image from the
// mean magnitude of its filtered bytes (read as signed). Smooth photos get level 4
// (level 6 saves 4 % for 10 % more time). From a mean of kNoisyMeanCost up, sensor noise
// dominates and level 1 is both faster and no larger than the higher levels; below about
// 1.5 it costs over 5 % in size. Figures in bench/README.md.
inline constexpr int kPngCompressionLevel = 4;
inline constexpr int kNoisyPngCompressionLevel = 1;
inline constexpr double kNoisyMeanCost = 4.0;

// Encodes an image as PNG: 8-bit RGB when every pixel is opaque, 8-bit RGBA (not
// premultiplied) otherwise, each row with the filter that predicts it best, no metadata.
// The deflate level is chosen as above. Returns empty bytes for a null image or when
// compression fails. Thread-safe; the rows are filtered on several threads.
QByteArray encodePng(const QImage &image);
// The same at a given deflate level (0-12).
QByteArray encodePng(const QImage &image, int compressionLevel);
