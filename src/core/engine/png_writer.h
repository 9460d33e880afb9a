#pragma once

#include <QByteArray>
#include <QImage>

// The deflate level that trades speed for size best on photos; see bench/README.md.
inline constexpr int kPngCompressionLevel = 6;

// Encodes an image as PNG: 8-bit RGB when every pixel is opaque, 8-bit RGBA (not
// premultiplied) otherwise, each row with the filter that predicts it best, no metadata.
// Returns empty bytes for a null image or when compression fails. Thread-safe; the rows
// are filtered on several threads.
QByteArray encodePng(const QImage &image, int compressionLevel = kPngCompressionLevel);
