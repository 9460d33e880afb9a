// SPDX-License-Identifier: MIT
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// Small generated pictures shared by the engine tests.
namespace TestImages {

// The bytes of `image` in a file format Qt writes ("PNG", "JPG", "BMP", ...).
inline QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Deterministic noise: every pixel a different pseudo-random value (alpha included).
inline QImage noise(int width, int height, QImage::Format format = QImage::Format_RGB32, quint32 seed = 12345)
{
    QImage image(width, height, QImage::Format_ARGB32);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state);
        }
    }
    return image.convertToFormat(format);
}

} // namespace TestImages
