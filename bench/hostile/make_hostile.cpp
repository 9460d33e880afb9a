// SPDX-License-Identifier: MIT
// Writes the hostile inputs of bench/hostile/run.sh into the folder given: small files
// whose decoding or stamping would cost minutes or gigabytes if nothing bounded them.
#include "libjpeg_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {
void save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A run-length BMP whose data ends the bitmap at once: legal, about a kilobyte.
QByteArray runLengthBmp(quint32 width, quint32 height)
{
    const QByteArray palette = QByteArray(4, '\xFF') + QByteArray(255 * 4, '\0');
    const quint32 offset = 14 + 40 + quint32(palette.size());
    return QByteArray("BM") + le(offset + 2, 4) + le(0, 4) + le(offset, 4) + le(40, 4) + le(width, 4) + le(height, 4)
        + le(1, 2) + le(8, 2) + le(1, 4) + le(2, 4) + le(2835, 4) + le(2835, 4) + le(256, 4) + le(0, 4) + palette
        + QByteArray("\x00\x01", 2);
}

// A flat grey JPEG coded with the given progressive scans.
QByteArray jpegWithScans(int width, int height, const std::vector<jpeg_scan_info> &scans)
{
    QImage flat(width, height, QImage::Format_Grayscale8);
    flat.fill(200);
    return progressiveGreyJpeg(flat, scans);
}

// The file with its last scan (start-of-scan marker to end-of-image) repeated.
QByteArray withLastScanRepeated(const QByteArray &jpeg, int times)
{
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    return jpeg.chopped(2) + scan.repeated(times) + "\xFF\xD9";
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    save(out.filePath("wide_3999999x1.bmp"), runLengthBmp(3'999'999, 1));
    save(out.filePath("wide_1000000x4.bmp"), runLengthBmp(1'000'000, 4));

    // 8000 x 8000, DC then every AC coefficient alone, twice (high bits, last bit): legal,
    // 128 scans, each revisiting all million blocks.
    std::vector<jpeg_scan_info> many { { 1, { 0 }, 0, 0, 0, 0 } };
    for (int k = 1; k <= 63; ++k)
        many.push_back({ 1, { 0 }, k, k, 0, 1 });
    for (int k = 1; k <= 63; ++k)
        many.push_back({ 1, { 0 }, k, k, 1, 0 });
    save(out.filePath("scans_128_8000x8000.jpg"), jpegWithScans(8000, 8000, many));
    // The same picture in the usual two scans, its last one repeated a thousand times.
    const std::vector<jpeg_scan_info> two { { 1, { 0 }, 0, 0, 0, 0 }, { 1, { 0 }, 1, 63, 0, 0 } };
    save(out.filePath("scan_repeated_1000_8000x8000.jpg"), withLastScanRepeated(jpegWithScans(8000, 8000, two), 1000));

    // A flat lossless WebP of 64 megapixels: a couple of kilobytes.
    QImage flat(8000, 8000, QImage::Format_RGB32);
    flat.fill(Qt::white);
    QByteArray webp;
    QBuffer buffer(&webp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100);
    writer.write(flat);
    save(out.filePath("flat_8000x8000.webp"), webp);
    return 0;
}
