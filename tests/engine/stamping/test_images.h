// SPDX-License-Identifier: MIT
#pragma once

#include "engine/stamp/watermark_renderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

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

// The CRC-32 that PNG chunks carry.
inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFF;
    for (char byte : data) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG chunk of `type` around `data`: its length, type, data and checksum.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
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

// The JPEG with an EXIF block telling readers to turn it by `orientation` (1 to 8).
inline QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8); // big-endian, first directory at 8
    tiff += QByteArray("\0\x01", 2); // one entry:
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, one SHORT,
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, '\0'); // padded to four bytes,
    tiff += QByteArray(4, '\0'); // and no next directory.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// A GIF of `image`'s grey levels (one frame, 256 greys), written with LZW codes that
// never grow past nine bits: each byte is sent as its own code and the code table is
// cleared before it would need a wider code. Qt reads GIFs but does not write them.
inline QByteArray gif(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const auto le16 = [](int value) {
        QByteArray bytes(2, '\0');
        bytes[0] = char(value & 0xFF);
        bytes[1] = char(value >> 8);
        return bytes;
    };
    QByteArray out = QByteArray("GIF89a") + le16(grey.width()) + le16(grey.height()) + QByteArray("\xF7\x00\x00", 3);
    for (int level = 0; level < 256; ++level)
        out += QByteArray(3, char(level));
    out += QByteArray(1, '\x2C') + le16(0) + le16(0) + le16(grey.width()) + le16(grey.height()) + QByteArray(1, '\0');
    out += char(8); // LZW minimum code size

    constexpr int kClear = 256, kEnd = 257, kCodesPerClear = 250;
    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            codes += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = kCodesPerClear;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            if (sinceClear == kCodesPerClear) {
                put(kClear);
                sinceClear = 0;
            }
            put(grey.constScanLine(y)[x]);
            ++sinceClear;
        }
    }
    put(kEnd);
    if (bitCount > 0)
        codes += char(bits & 0xFF);
    for (qsizetype pos = 0; pos < codes.size(); pos += 255) {
        const QByteArray block = codes.mid(pos, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0'; // image data terminator
    out += '\x3B'; // trailer
    return out;
}

// A picture with a photo's broad shapes: gradients and soft-edged blobs. Pure noise would
// measure only how two ways of shrinking it differ, not the stamp.
inline QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(30, 90, 160));
    sky.setColorAt(1, QColor(220, 200, 150));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 6; ++i) {
        const QPointF centre(width * (0.15 + 0.14 * i), height * (0.2 + 0.12 * i));
        QRadialGradient blob(centre, std::min(width, height) / 4.0);
        blob.setColorAt(0, QColor(200 - 25 * i, 60 + 20 * i, 90));
        blob.setColorAt(1, Qt::transparent);
        painter.setBrush(blob);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre, width / 4.0, height / 4.0);
    }
    return image;
}

// Peak signal-to-noise ratio of `b` against `a`, in decibels, over the colour channels.
inline double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            for (int d : { qRed(p[column]) - qRed(q[column]), qGreen(p[column]) - qGreen(q[column]),
                     qBlue(p[column]) - qBlue(q[column]) })
                squares += double(d) * d;
        }
    }
    const double mse = squares / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// How many start-of-scan markers a JPEG holds (stuffing keeps them out of the data).
inline int jpegScanCount(const QByteArray &jpeg)
{
    int count = 0;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2))
        ++count;
    return count;
}

// A photo with a legible red stamp, at `longEdge` (0: the photo's own size).
inline WatermarkParams stampParams(const QByteArray &bytes, int longEdge)
{
    WatermarkParams p;
    p.bytes = bytes;
    p.name = QStringLiteral("id.jpg");
    p.text = QStringLiteral("Only for the lease of flat 4");
    p.color = 0xFFE53935;
    p.opacity = 0.8;
    p.fontSize = 48;
    p.longEdge = longEdge;
    return p;
}

// A visible stamp for tests of the pipeline around it.
inline StampStyle leaseStyle(quint32 color = 0xFF1E90FF, qreal fontSize = 14.0)
{
    StampStyle style;
    style.text = QStringLiteral("Only for the lease");
    style.color = color;
    style.opacity = 0.6;
    style.fontSize = fontSize;
    return style;
}

} // namespace TestImages
