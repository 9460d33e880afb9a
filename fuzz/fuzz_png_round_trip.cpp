// SPDX-License-Identifier: MIT
// Any small image through our PNG writer and back through Qt's PNG reader: the pixels
// that come back are the pixels that went in.
#include "engine/encode/png_writer.h"
#include "fuzz_target.h"

#include <QGuiApplication>

#include <array>

namespace {
constexpr std::array kFormats { QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
    QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_RGBA64 };

// The image the first four bytes describe (size, format, deflate level), its pixels
// taken from the rest in turn.
QImage imageFrom(const uint8_t *data, size_t size)
{
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const QImage::Format format = kFormats[data[2] % kFormats.size()];
    const uint8_t *pixels = data + 4;
    const size_t pixelBytes = size - 4;
    QImage image(width, height, format);
    size_t next = 0;
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            line[x] = pixelBytes ? pixels[next++ % pixelBytes] : 0;
    }
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgba(i, 255 - i, (i * 7) & 0xFF, pixelBytes ? pixels[i % pixelBytes] : 255);
        image.setColorTable(table);
    }
    // Pixels as the formats define them: an RGB32 pixel's top byte is 0xFF, and no
    // premultiplied colour exceeds its alpha.
    for (int y = 0; y < height && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
         ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            line[x] = format == QImage::Format_RGB32
                ? (pixel | 0xFF000000u)
                : qRgba(qMin(qRed(pixel), alpha), qMin(qGreen(pixel), alpha), qMin(qBlue(pixel), alpha), alpha);
        }
    }
    return image;
}

// Every way the writer may compress, forced or chosen, in bands of one to three rows or its own.
PngEncoding encodingFrom(uint8_t byte)
{
    using Library = DeflateMethod::Library;
    const std::optional<DeflateMethod> methods[]
        = { std::nullopt, DeflateMethod { Library::IsaL, byte % 4 }, DeflateMethod { Library::Zlib, 1 + byte % 9 } };
    const std::optional<PngRows> rows[] = { std::nullopt, PngRows::Filtered, PngRows::Unfiltered };
    return PngEncoding { methods[byte % 3], rows[byte / 3 % 3], byte / 9 % 4 };
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int applicationArgc = *argc;
    keepFuzzApplication(new QGuiApplication(applicationArgc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QImage image = imageFrom(data, size);
    const QByteArray png = encodePng(image, encodingFrom(data[3]));
    if (png.isEmpty())
        fuzzFinding("no PNG for a valid image");
    const QImage decoded = QImage::fromData(png, "PNG");
    if (decoded.isNull())
        fuzzFinding("our PNG is not readable");
    if (decoded.size() != image.size())
        fuzzFinding("the PNG has another size");
    // 8 bits per channel: what the writer stores, whatever the source's depth. Premultiplied
    // pixels are compared premultiplied: dividing by alpha has more than one fair rounding,
    // but multiplying back must give the same pixels.
    const QImage::Format compared = image.format() == QImage::Format_ARGB32_Premultiplied
        ? QImage::Format_ARGB32_Premultiplied
        : QImage::Format_ARGB32;
    if (decoded.convertToFormat(compared) != image.convertToFormat(compared))
        fuzzFinding("the PNG's pixels differ from the image's");
    return 0;
}
