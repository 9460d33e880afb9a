// SPDX-License-Identifier: MIT
#include "engine/encode/png_writer.h"
#include "test_images.h"

#include <QColorSpace>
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
    QByteArray data;
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + pos));
        if (png.mid(pos + 4, 4) == type)
            data += png.mid(pos + 8, length);
        pos += 12 + length;
    }
    return data;
}

// The image data inflated by zlib, which also checks the stream's Adler-32; empty when
// the stream is not exactly `rawSize` bytes.
QByteArray inflated(const QByteArray &png, qsizetype rawSize)
{
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(rawSize), sized.data());
    const QByteArray raw = qUncompress(sized + chunkData(png, "IDAT"));
    return raw.size() == rawSize ? raw : QByteArray();
}

// The filter byte of every row, read back from the inflated image data.
QList<int> rowFilters(const QByteArray &png, int height, int rowBytes)
{
    const QByteArray raw = inflated(png, qsizetype(height) * (rowBytes + 1));
    QList<int> filters;
    for (int y = 0; y < height && raw.size() == qsizetype(height) * (rowBytes + 1); ++y)
        filters.append(raw.at(y * (rowBytes + 1)));
    return filters;
}

// A smooth texture that moves one pixel to the right on every row, as the rows of a
// stamp along the diagonal do: each row repeats the one above, shifted.
QImage shiftedTexture(int width, int height)
{
    const QImage seed = TestImages::noise(width, 1, QImage::Format_RGB32, 5);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb s = seed.pixel((x - y % width + width) % width, 0);
            image.setPixel(x, y, qRgb(120 + qRed(s) % 4, 120 + qGreen(s) % 4, 120 + qBlue(s) % 4));
        }
    }
    return image;
}

// Leaves `fill` in the stack below the caller's frame, where the next call's locals go;
// returns one of the words written.
Q_NEVER_INLINE quint16 fillStack(quint16 fill)
{
    constexpr size_t kWords = 256 * 1024;
    volatile quint16 scratch[kWords];
    for (size_t i = 0; i < kWords; ++i)
        scratch[i] = fill;
    return scratch[kWords - 1];
}

QByteArray compressed(const QByteArray &raw, const DeflateMethod &method)
{
    QByteArray out(deflateChunkBound(raw.size()), '\0');
    const DeflateChunk chunk = deflateChunk(reinterpret_cast<const uchar *>(raw.constData()), raw.size(), method, false,
        reinterpret_cast<uchar *>(out.data()));
    return out.left(chunk.size);
}

// One chunk of `raw` compressed right after the stack was filled with words of `fill`.
QByteArray chunkAfterStack(quint16 fill, const QByteArray &raw, const DeflateMethod &method)
{
    if (fillStack(fill) != fill)
        return {};
    return compressed(raw, method);
}

bool passesPngcheck(const QByteArray &png, QByteArray *report)
{
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    if (pngcheck.isEmpty())
        return true;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("out.png")));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return false;
    file.close();
    QProcess check;
    check.start(pngcheck, { file.fileName() });
    check.waitForFinished();
    *report = check.readAllStandardOutput();
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}
} // namespace

Q_DECLARE_METATYPE(PngEncoding)
Q_DECLARE_METATYPE(DeflateMethod)

class TestPngWriter : public QObject {
    Q_OBJECT

private slots:
    // Every band split and every way of compressing decodes to the same pixels, and the
    // joined stream inflates to exactly the bytes one band gives.
    void roundTrip_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("colorType");
        QTest::addColumn<PngEncoding>("encoding");
        QImage halfTransparent = noise(300, 300, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
        halfTransparent.setPixel(7, 299, qRgba(1, 2, 3, 4));
        const PngEncoding fast { kNoisyDeflate, PngRows::Filtered, 7 };
        const PngEncoding thorough { kSmoothDeflate, PngRows::Filtered, 13 };
        const PngEncoding zlib { DeflateMethod { DeflateMethod::Library::Zlib, 7 }, PngRows::Filtered, 11 };
        const PngEncoding unfiltered { kSmoothDeflate, PngRows::Unfiltered, 1 };
        QTest::newRow("RGB noise, fast, odd bands") << noise(301, 700, QImage::Format_RGB32) << 2 << fast;
        QTest::newRow("RGB noise, thorough, odd bands") << noise(301, 700, QImage::Format_RGB32) << 2 << thorough;
        QTest::newRow("RGB noise, zlib, odd bands") << noise(301, 700, QImage::Format_RGB32) << 2 << zlib;
        // libdeflate's final blocks end at every bit position over enough bands.
        const DeflateMethod libdeflate { DeflateMethod::Library::Libdeflate, 6 };
        QTest::newRow("RGB noise, libdeflate, odd bands")
            << noise(301, 700, QImage::Format_RGB32) << 2 << PngEncoding { libdeflate, PngRows::Filtered, 7 };
        QTest::newRow("RGB, libdeflate, one row per band")
            << shiftedTexture(97, 45) << 2 << PngEncoding { libdeflate, PngRows::Unfiltered, 1 };
        QTest::newRow("RGBA, libdeflate, bands of three")
            << noise(33, 40, QImage::Format_ARGB32) << 6 << PngEncoding { libdeflate, PngRows::Filtered, 3 };
        QTest::newRow("RGBA, zlib, odd bands") << noise(77, 130, QImage::Format_ARGB32) << 6 << zlib;
        // Rows that do not compress at all fill each band's room to its bound.
        QTest::newRow("RGBA noise, unfiltered, zlib, one row per band")
            << noise(200, 31, QImage::Format_ARGB32) << 6 << PngEncoding { zlib.method, PngRows::Unfiltered, 1 };
        QTest::newRow("RGBA noise, unfiltered, libdeflate, one row per band")
            << noise(200, 31, QImage::Format_ARGB32) << 6 << PngEncoding { libdeflate, PngRows::Unfiltered, 1 };
        QTest::newRow("RGBA noise, unfiltered, ISA-L, one row per band")
            << noise(200, 31, QImage::Format_ARGB32) << 6 << PngEncoding { kNoisyDeflate, PngRows::Unfiltered, 1 };
        QTest::newRow("RGB, one row per band, unfiltered") << shiftedTexture(97, 45) << 2 << unfiltered;
        QTest::newRow("RGB, smaller than one band") << shiftedTexture(120, 5) << 2 << PngEncoding { {}, {}, 64 };
        QTest::newRow("opaque image with an alpha channel")
            << noise(50, 40, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32) << 2 << fast;
        QTest::newRow("RGBA, one transparent pixel, fast") << halfTransparent << 6 << fast;
        QTest::newRow("RGBA, varying alpha, thorough") << noise(129, 520, QImage::Format_ARGB32) << 6 << thorough;
        QTest::newRow("RGBA, one row per band, unfiltered") << noise(33, 17, QImage::Format_ARGB32) << 6 << unfiltered;
        QTest::newRow("premultiplied, chosen per band")
            << noise(64, 64, QImage::Format_ARGB32_Premultiplied) << 6 << PngEncoding { {}, {}, 10 };
        // Bands of several megabytes, each compressed in a stretch of whole huge pages.
        QTest::newRow("large RGB noise, chosen per band")
            << noise(1500, 2000, QImage::Format_RGB32) << 2 << PngEncoding {};
        QTest::newRow("large smooth RGB, chosen per band") << shiftedTexture(1500, 2000) << 2 << PngEncoding {};
        QTest::newRow("grey") << noise(31, 9, QImage::Format_Grayscale8) << 2 << fast;
        QTest::newRow("single pixel") << noise(1, 1, QImage::Format_RGB32) << 2 << thorough;
        QTest::newRow("single column, bands of two")
            << noise(1, 333, QImage::Format_RGB32) << 2 << PngEncoding { kNoisyDeflate, PngRows::Filtered, 2 };
    }
    void roundTrip()
    {
        QFETCH(QImage, image);
        QFETCH(int, colorType);
        QFETCH(PngEncoding, encoding);
        const QByteArray png = encodePng(image, encoding);
        QVERIFY(!png.isEmpty());
        QCOMPARE(int(png.at(25)), colorType);
        QCOMPARE(int(png.at(24)), 8);

        QImage decoded;
        QVERIFY(decoded.loadFromData(png, "png"));
        QCOMPARE(decoded.convertToFormat(image.format()), image);

        const qsizetype rawSize = qsizetype(image.width() * (colorType == 6 ? 4 : 3) + 1) * image.height();
        const QByteArray raw = inflated(png, rawSize);
        QVERIFY(!raw.isEmpty());
        if (encoding.rows) {
            PngEncoding oneBand = encoding;
            oneBand.rowsPerBand = image.height();
            QCOMPARE(raw, inflated(encodePng(image, oneBand), rawSize));
        }

        QByteArray report;
        QVERIFY2(passesPngcheck(png, &report), report.constData());
    }

    // A compressor's state is set up whole: what the stack held before does not change
    // the bytes (ISA-L 2.30's stateless set-up leaves the window size in its stream as it
    // finds it, and a stale one shrank the window down to two bytes).
    void sameChunkWhateverTheStackHeld_data()
    {
        QTest::addColumn<DeflateMethod>("method");
        QTest::newRow("ISA-L 1") << kNoisyDeflate;
        QTest::newRow("ISA-L 2") << DeflateMethod { DeflateMethod::Library::IsaL, 2 };
        QTest::newRow("libdeflate 7") << kSmoothDeflate;
        QTest::newRow("zlib 6") << DeflateMethod { DeflateMethod::Library::Zlib, 6 };
    }

    void sameChunkWhateverTheStackHeld()
    {
        QFETCH(DeflateMethod, method);
        const QImage texture = shiftedTexture(512, 256);
        const QByteArray raw(reinterpret_cast<const char *>(texture.constBits()), texture.sizeInBytes());
        const QByteArray clean = chunkAfterStack(0, raw, method);
        QVERIFY(!clean.isEmpty());
        // Small words too: window sizes and flags a compressor may take as set.
        for (const quint16 fill : { 0x0000, 0xFFFF, 0x0101, 1, 7, 9, 12 })
            QVERIFY2(chunkAfterStack(fill, raw, method) == clean, qPrintable(QString::number(fill, 16)));
    }

    void nullImageGivesNothing() { QVERIFY(encodePng(QImage()).isEmpty()); }

    // Noise leaves large filtered bytes and gets the noisy method; a gradient leaves
    // small ones and gets the smooth one.
    void choosesMethodByImageKind_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<DeflateMethod>("method");
        QImage gradient(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < gradient.height(); ++y) {
            for (int x = 0; x < gradient.width(); ++x)
                gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x + y) / 2 % 256));
        }
        QTest::newRow("noise") << noise(300, 200, QImage::Format_RGB32) << kNoisyDeflate;
        QTest::newRow("gradient") << gradient << kSmoothDeflate;
    }
    void choosesMethodByImageKind()
    {
        QFETCH(QImage, image);
        QFETCH(DeflateMethod, method);
        const DeflateMethod other = method == kNoisyDeflate ? kSmoothDeflate : kNoisyDeflate;
        QVERIFY(encodePng(image, { method, PngRows::Filtered }) != encodePng(image, { other, PngRows::Filtered }));
        QCOMPARE(encodePng(image), encodePng(image, { method, PngRows::Filtered }));
    }

    // Rows that repeat the one above shifted, as a stamp's rows along the diagonal do,
    // compress better as they are than filtered; the encoder finds that out.
    void leavesShiftedRepeatsUnfiltered()
    {
        const QImage image = shiftedTexture(400, 300);
        const QByteArray chosen = encodePng(image);
        const QByteArray filtered = encodePng(image, { kSmoothDeflate, PngRows::Filtered });
        QVERIFY2(chosen.size() < filtered.size(),
            qPrintable(QStringLiteral("%1 vs %2").arg(chosen.size()).arg(filtered.size())));
        const QList<int> filters = rowFilters(chosen, image.height(), image.width() * 3);
        QCOMPARE(filters.size(), image.height());
        QCOMPARE(filters.count(0), image.height());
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
        for (int y = 1; y < repeated.height(); ++y)
            std::memcpy(repeated.scanLine(y), repeated.constScanLine(0), size_t(repeated.bytesPerLine()));
        QImage ramps = noise(200, 300, QImage::Format_RGB32);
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
        const QByteArray png = encodePng(image, { std::nullopt, PngRows::Filtered, 50 });
        const QList<int> filters = rowFilters(png, image.height(), image.width() * 3);
        QCOMPARE(filters.size(), image.height());
        for (int y = firstRow; y < image.height(); y += rowStep)
            QCOMPARE(filters.at(y), filter);
    }

    // The colour space travels: sRGB as its own chunk, any other as its ICC profile,
    // and an image without one gets neither.
    void writesColorSpace_data()
    {
        QTest::addColumn<QColorSpace>("colorSpace");
        QTest::addColumn<QByteArray>("chunk");
        QTest::newRow("none") << QColorSpace() << QByteArray();
        QTest::newRow("sRGB") << QColorSpace(QColorSpace::SRgb) << QByteArray("sRGB");
        QTest::newRow("Display P3") << QColorSpace(QColorSpace::DisplayP3) << QByteArray("iCCP");
        QTest::newRow("Adobe RGB") << QColorSpace(QColorSpace::AdobeRgb) << QByteArray("iCCP");
    }
    void writesColorSpace()
    {
        QFETCH(QColorSpace, colorSpace);
        QFETCH(QByteArray, chunk);
        QImage image = noise(40, 30, QImage::Format_RGB32);
        image.setColorSpace(colorSpace);
        const QByteArray png = encodePng(image);
        QCOMPARE(!chunkData(png, "sRGB").isEmpty(), chunk == "sRGB");
        QCOMPARE(!chunkData(png, "iCCP").isEmpty(), chunk == "iCCP");
        const QImage decoded = QImage::fromData(png, "png");
        QCOMPARE(decoded.colorSpace().isValid(), colorSpace.isValid());
        if (colorSpace.isValid())
            QCOMPARE(decoded.colorSpace(), colorSpace);
        QByteArray report;
        QVERIFY2(passesPngcheck(png, &report), report.constData());
    }
};

QTEST_MAIN(TestPngWriter)
#include "tst_png_writer.moc"
