#pragma once

#include <QByteArray>
#include <QImage>

// The deflate level that trades speed for size best on photos: on noisy photos higher
// levels are slower and no smaller, on smooth ones level 6 saves 4 % for 10 % more time.
// Figures in bench/README.md.
inline constexpr int kPngCompressionLevel = 4;

// Encodes an image as PNG: 8-bit RGB when every pixel is opaque, 8-bit RGBA (not
// premultiplied) otherwise, each row with the filter that predicts it best, no metadata.
// Returns empty bytes for a null image or when compression fails. Thread-safe; the rows
// are filtered on several threads.
QByteArray encodePng(const QImage &image, int compressionLevel = kPngCompressionLevel);
