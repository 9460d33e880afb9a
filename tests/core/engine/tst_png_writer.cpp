// SPDX-License-Identifier: MIT
#include "engine/png_writer.h"
#include "test_images.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
QImage noise(int width, int height, QImage::Format format) { return TestImages::noise(width, height, format, 99); }

// The chunks' data of one type, concatenated.
QByteArray chunkData(const QByteArray &png, const QByteArray &type)
{
    // Walks the chunks from byte 8, after the signature. A chunk takes 12 bytes besides its data
    // (length, type and CRC, four each), so the next one starts 12 + length further on. Joining
    // matters because the image data may be spread over several IDAT chunks.
    QByteArray data;
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
        if (png.mid(pos + 4, 4) == type)
            data += png.mid(pos + 8, length);
        pos += 12 + length;
    }
    return data;
}

// The filter byte of every row, read back from the inflated image data.
QList<int> rowFilters(const QByteArray &png, int height, int rowBytes)
{
    // qUncompress() expects the inflated size as four big-endian bytes before the zlib stream.
    // Each row has one filter byte ahead of its pixels: 300 rows of 600 bytes inflate to 300 x 601
    // = 180,300.
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(height * (rowBytes + 1)), sized.data());
    const QByteArray raw = qUncompress(sized + chunkData(png, "IDAT"));
    QList<int> filters;
    // Data of an unexpected size gives an empty list, so the caller's size check fails and nothing
    // is read out of range.
    for (int y = 0; y < height && raw.size() == qsizetype(height) * (rowBytes + 1); ++y)
        filters.append(raw.at(y * (rowBytes + 1)));
    return filters;
}
} // namespace

// Encodes generated images with encodePng() and judges the bytes in three ways: by decoding them
// again, by comparing the output of different levels, and by reading the filter bytes out of the
// inflated data. The noise has a fixed seed, so every run sees the same pixels.
class TestPngWriter : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("level");
        QImage halfTransparent = noise(300, 300, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        // One pixel in the last row has an alpha below 255, so a check that stops before the end
        // of the image would wrongly call it opaque.
        halfTransparent.setPixel(7, 299, qRgba(1, 2, 3, 4));
        QTest::newRow("opaque noise, tall enough to split") << noise(301, 700, QImage::Format_RGB32) << 2 << 6;
        // Colour type 2 is RGB and 6 is RGBA. An alpha channel that is opaque throughout is
        // expected to be dropped.
        QTest::newRow("opaque image with an alpha channel") << noise(50, 40, QImage::Format_RGB32).convertToFormat(
            QImage::Format_ARGB32) << 2 << 6;
        QTest::newRow("one transparent pixel") << halfTransparent << 6 << 6;
        QTest::newRow("varying alpha") << noise(129, 520, QImage::Format_ARGB32) << 6 << 1;
        // Level 12 lies above 9, the highest that zlib itself knows.
        QTest::newRow("premultiplied") << noise(64, 64, QImage::Format_ARGB32_Premultiplied) << 6 << 12;
        QTest::newRow("grey") << noise(31, 9, QImage::Format_Grayscale8) << 2 << 6;
        QTest::newRow("single pixel") << noise(1, 1, QImage::Format_RGB32) << 2 << 6;
        QTest::newRow("single column") << noise(1, 333, QImage::Format_RGB32) << 2 << 6;
    }
    void roundTrip()
    {
        QFETCH(QImage, image);
        QFETCH(int, colorType);
        QFETCH(int, level);
        const QByteArray png = encodePng(image, level);
        QVERIFY(!png.isEmpty());
        // IHDR data starts at byte 16, after the signature, length and type. Width and height take
        // eight bytes, which puts the bit depth at 24 and the colour type at 25.
        QCOMPARE(int(png.at(25)), colorType);
        QCOMPARE(int(png.at(24)), 8);

        QImage decoded;
        QVERIFY(decoded.loadFromData(png, "png"));
        QCOMPARE(decoded.convertToFormat(image.format()), image);

        // An extra check by an independent tool, skipped where it is not installed.
        const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
        if (!pngcheck.isEmpty()) {
            QTemporaryDir dir;
            QFile file(dir.filePath(QStringLiteral("out.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(png);
            // Closing flushes the data, so the other process sees the complete file.
            file.close();
            QProcess check;
            check.start(pngcheck, { file.fileName() });
            QVERIFY(check.waitForFinished());
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }
    }

    void nullImageGivesNothing() { QVERIFY(encodePng(QImage()).isEmpty()); }

    // Noise leaves large filtered bytes and gets the fast level; a gradient leaves small
    // ones and gets the thorough level.
    void choosesLevelByImageKind_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("level");
        // Neighbouring pixels differ by at most 1 in each channel from left to right and by at
        // most 2 from top to bottom, so the filtered bytes stay small.
        QImage gradient(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < gradient.height(); ++y) {
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x + y) / 2 % 256));
        }
        QTest::newRow("noise") << noise(300, 200, QImage::Format_RGB32) << kNoisyPngCompressionLevel;
        QTest::newRow("gradient") << gradient << kPngCompressionLevel;
    }
    void choosesLevelByImageKind()
    {
        QFETCH(QImage, image);
        QFETCH(int, level);
        const int otherLevel = level == kPngCompressionLevel ? kNoisyPngCompressionLevel : kPngCompressionLevel;
        // The two levels must give different bytes for this image, or the next comparison could
        // not tell which one was chosen.
        QVERIFY(encodePng(image, level) != encodePng(image, otherLevel));
        QCOMPARE(encodePng(image), encodePng(image, level));
    }

    // Rows that repeat the one above are best predicted from above; a ramp between rows
    // of noise, from the left.
    void choosesFilterPerRow_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("rowStep");
        QTest::addColumn<int>("filter");
        QImage repeated = noise(200, 300, QImage::Format_RGB32);
        // Row 0 stays out of the check, as there is no row above to predict it from. In the
        // others, filter 2 (up) leaves nothing but zeros.
        for (int y = 1; y < repeated.height(); ++y)
            std::memcpy(repeated.scanLine(y), repeated.constScanLine(0), size_t(repeated.bytesPerLine()));
        QImage ramps = noise(200, 300, QImage::Format_RGB32);
        // Odd rows become ramps whose channels grow by at most 1 per pixel, so filter 1 (sub)
        // leaves tiny values. Filtering against the noise above would leave large ones.
        for (int y = 1; y < ramps.height(); y += 2) {
            for (int x = 0; x < ramps.width(); ++x)
                ramps.setPixel(x, y, qRgb(x, 2 * x / 3, x / 2));
        }
        QTest::newRow("repeated rows: up") << repeated << 1 << 1 << 2;
        QTest::newRow("ramps between noise: sub") << ramps << 1 << 2 << 1;
    }
    void choosesFilterPerRow()
    {
        QFETCH(QImage, image);
        QFETCH(int, firstRow);
        QFETCH(int, rowStep);
        QFETCH(int, filter);
        // Both images are opaque and are stored as RGB, hence three bytes per pixel.
        const QList<int> filters = rowFilters(encodePng(image), image.height(), image.width() * 3);
        QCOMPARE(filters.size(), image.height());
        for (int y = firstRow; y < image.height(); y += rowStep)
            QCOMPARE(filters.at(y), filter);
    }
};

QTEST_MAIN(TestPngWriter)
#include "tst_png_writer.moc"
