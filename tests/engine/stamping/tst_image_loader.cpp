// SPDX-License-Identifier: MIT
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/image_loader.h"
#include "engine/decode/jpeg_data_check.h"
#include "engine/watermark_error.h"
#include "libjpeg_files.h"
#include "test_images.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QtConcurrent>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {
using TestImages::crc32;
using TestImages::encode;
using TestImages::noise;
using TestImages::pngChunk;
using TestImages::withOrientation;

// A valid PNG header announcing a huge RGBA image, with a few bytes of image data.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(width, ihdr.data());
    qToBigEndian(height, ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = 6;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr)
        + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", {});
}

QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray be16(int value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(quint16(value), bytes.data());
    return bytes;
}

// A run-length BMP declaring its size, whose data ends the bitmap at once: legal, and
// nothing but background for the decoder to fill.
QByteArray bmpDeclaring(int width, int height)
{
    const QByteArray palette(256 * 4, '\0');
    const QByteArray pixels("\x00\x01", 2);
    const quint32 offset = 14 + 40 + quint32(palette.size());
    return QByteArray("BM") + le32(offset + quint32(pixels.size())) + le32(0) + le32(offset) + le32(40) + le32(width)
        + le32(quint32(height)) + le16(1) + le16(8) + le32(1) + le32(quint32(pixels.size())) + le32(2835) + le32(2835)
        + le32(256) + le32(0) + palette + pixels;
}

// A whole GIF whose one frame holds a single pixel's code and then ends.
QByteArray gifDeclaring(int width, int height)
{
    return QByteArray("GIF89a") + le16(width) + le16(height) + QByteArray("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9)
        + QByteArray("\x2C", 1) + le32(0) + le16(width) + le16(height) + QByteArray("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

// A small real JPEG whose frame header is rewritten to declare another size.
QByteArray jpegDeclaring(int width, int height)
{
    QByteArray jpeg = encode(noise(16, 16), "jpeg");
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg.replace(frame + 5, 4, be16(height) + be16(width));
    return jpeg;
}

// The PNG with its header's height replaced (checksum recomputed), pixels untouched.
QByteArray pngWithHeight(QByteArray png, quint32 height)
{
    qToBigEndian(height, png.data() + 8 + 8 + 4);
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(png.mid(8 + 4, 4 + 13)), crc.data());
    png.replace(8 + 8 + 13, 4, crc);
    return png;
}

// The GIF with its screen's and its frame's height replaced: whole blocks, trailer
// included, whose image data covers only the rows it was made from.
QByteArray gifWithHeight(QByteArray gif, int height)
{
    gif.replace(8, 2, le16(height));
    const qsizetype descriptor = 13 + 3 * 256;
    gif.replace(descriptor + 7, 2, le16(height));
    return gif;
}

// The RIFF container of a WebP cut at `size` bytes, its RIFF and first chunk's lengths
// made to match what is left.
QByteArray webpCutTo(QByteArray webp, qsizetype size)
{
    webp.truncate(size & ~qsizetype(1));
    qToLittleEndian(quint32(webp.size() - 8), webp.data() + 4);
    qToLittleEndian(quint32(webp.size() - 20), webp.data() + 16);
    return webp;
}

// The offsets of every start-of-scan marker of a JPEG.
QList<qsizetype> jpegScans(const QByteArray &jpeg)
{
    QList<qsizetype> scans;
    for (qsizetype at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2))
        scans.append(at);
    return scans;
}

QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// The TIFF's first directory with the value of `tag` (one SHORT or LONG) replaced.
QByteArray tiffWithTag(QByteArray tiff, quint16 tag, quint32 value)
{
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const quint16 entries = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (int i = 0; i < entries; ++i) {
        char *entry = tiff.data() + directory + 2 + i * 12;
        if (qFromLittleEndian<quint16>(entry) != tag)
            continue;
        if (qFromLittleEndian<quint16>(entry + 2) == 3)
            qToLittleEndian(quint16(value), entry + 8);
        else
            qToLittleEndian(value, entry + 8);
    }
    return tiff;
}

// A grey JPEG coded in `bands` + 1 progressive scans: the DC, then each AC coefficient
// from 1 to `bands` alone, first its high bits and, when `refined`, then its last bit.
// Legal however many scans there are; libjpeg's encoder checks the script.
QByteArray jpegWithScans(const QImage &image, int bands, bool refined)
{
    std::vector<jpeg_scan_info> scans;
    scans.push_back({ 1, { 0 }, 0, 0, 0, 0 });
    for (int k = 1; k <= bands; ++k)
        scans.push_back({ 1, { 0 }, k, k, 0, refined ? 1 : 0 });
    for (int k = 1; refined && k <= bands; ++k)
        scans.push_back({ 1, { 0 }, k, k, 1, 0 });
    if (bands < 63) // the coefficients left, in one scan
        scans.push_back({ 1, { 0 }, bands + 1, 63, 0, 0 });
    return progressiveGreyJpeg(image, scans);
}

// A flat picture as lossless WebP: a few hundred bytes for millions of pixels.
QByteArray flatLosslessWebp(int width, int height)
{
    QImage flat(width, height, QImage::Format_RGB32);
    flat.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(100);
    writer.write(flat);
    return bytes;
}

void expectRefusal(const QByteArray &bytes, const QString &reason)
{
    try {
        loadImage(bytes);
        QFAIL("decoded");
    } catch (const WatermarkError &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}
} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

private slots:
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray png = encode(noise(64, 64), "png");
        const QByteArray jpeg = encode(noise(64, 64), "jpeg");
        QTest::newRow("text") << QByteArray("hello, world") << "Not a readable image";
        QTest::newRow("empty") << QByteArray() << "Not a readable image";
        QTest::newRow("not a photo format") << QByteArray("P1\n2 2\n0 1\n1 0\n") << "Unsupported image format: pbm";
        QTest::newRow("truncated png") << png.left(png.size() / 2) << "Cannot decode the image";
        QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() / 2) << "truncated";
        QTest::newRow("corrupt png") << png.left(40) + QByteArray(200, 'x') << "Cannot decode the image";
        QTest::newRow("tiny file, 400 megapixels declared") << pngDeclaring(20000, 20000) << "Image too large";
        QTest::newRow("tiny file, maximum dimensions declared")
            << pngDeclaring(0x7FFFFFFF, 0x7FFFFFFF) << "Cannot decode the image";
        // An info header whose size and compression no BMP has: Qt's reader cannot say how
        // large it is, and once decoded it made 8192 x 12288 pixels out of 37 bytes.
        QTest::newRow("bmp whose header gives no size") << QByteArray::fromHex("424d580c008f28000000000000000800"
                                                                               "d700002000d0010001002b002d05a300"
                                                                               "52494646ff")
                                                        << "does not give its size";
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        expectRefusal(bytes, reason);
    }

    // A damaged file is refused whole, never stamped with filler where its data ended.
    void refusesEveryFormatCutShort_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage source = noise(160, 120);
        const QList<QPair<const char *, QByteArray>> files {
            { "jpeg", encode(source, "jpeg") },
            { "png", encode(source, "png") },
            { "bmp", encode(source, "bmp") },
            { "gif", TestImages::gif(source) },
            { "webp", encode(source, "webp") },
            { "tiff", encode(source, "tiff") },
        };
        for (const auto &[format, whole] : files) {
            QVERIFY2(!whole.isEmpty(), format);
            QVERIFY2(!loadImage(whole).isNull(), format);
            for (int percent : { 10, 50, 90 }) {
                QTest::addRow("%s cut at %d %%", format, percent) << whole.left(whole.size() * percent / 100);
            }
            QTest::addRow("%s one byte short", format) << whole.chopped(1);
        }
        // A GIF whose frame is followed by bytes that are no block is cut or garbled.
        const QByteArray gif = files.at(3).second;
        QTest::addRow("gif with garbage instead of its trailer") << gif.chopped(1) + QByteArray("\x00\xff\x00", 3);
        // Whatever follows the end of the data, an end-of-image marker included.
        const QByteArray jpeg = files.constFirst().second;
        for (int percent : { 10, 50, 90 })
            QTest::addRow("jpeg cut at %d %% + FF D9", percent) << jpeg.left(jpeg.size() * percent / 100) + "\xFF\xD9";
    }
    void refusesEveryFormatCutShort()
    {
        QFETCH(QByteArray, bytes);
        expectRefusal(bytes, QStringLiteral("Cannot decode the image"));
    }

    // Damage that keeps the file's shape: whole blocks and end markers around data that
    // stops early. Refused from what the decoders find in the data, with Qt's warnings
    // silenced as a user's logging rules may silence them.
    void refusesDamageInAWholeShape_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("quiet");
        const QImage source = noise(160, 120);
        const QImage top = source.copy(0, 0, 160, 48);
        const QByteArray jpeg = encode(source, "jpeg");
        const QByteArray progressive = progressiveJpeg(source);
        const QList<qsizetype> scans = jpegScans(progressive);
        QVERIFY(scans.size() > 3);
        const QByteArray webp = encode(source, "webp");
        const QByteArray tiff = encode(source, "tiff");
        QVERIFY(tiff.startsWith("II"));
        QList<QPair<QByteArray, QByteArray>> cases {
            { "jpeg cut at 40 % + FF D9", jpeg.left(jpeg.size() * 40 / 100) + "\xFF\xD9" },
            { "progressive jpeg, first three scans + FF D9", progressive.left(scans.at(3)) + "\xFF\xD9" },
            { "gif, image data for 40 % of the rows", gifWithHeight(TestImages::gif(top), 120) },
            { "png, image data for 40 % of the rows", pngWithHeight(encode(top, "png"), 120) },
            { "webp cut at 60 %, chunk lengths fixed", webpCutTo(webp, webp.size() * 60 / 100) },
            { "tiff, strips listed for 40 % of the rows", tiffWithTag(tiff, 257, 300) },
            { "tiff, strip beyond the end of the file", tiffWithTag(tiff, 273, quint32(tiff.size())) },
        };
        for (const auto &[name, bytes] : cases) {
            QTest::addRow("%s", name.constData()) << bytes << false;
            QTest::addRow("%s, warnings off", name.constData()) << bytes << true;
        }
    }
    void refusesDamageInAWholeShape()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, quiet);
        if (quiet)
            QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        expectRefusal(bytes, QStringLiteral("Cannot decode the image"));
    }

    // What the damage checks walk through, whole, is decoded as usual.
    void decodesWholeFilesTheChecksWalk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage source = noise(160, 120);
        QTest::newRow("progressive jpeg") << progressiveJpeg(source);
        QTest::newRow("gif") << TestImages::gif(source);
        QTest::newRow("tiff") << encode(source, "tiff");
        QTest::newRow("webp") << encode(source, "webp");
    }
    void decodesWholeFilesTheChecksWalk()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(loadImage(bytes).size(), QSize(160, 120));
    }

    // Each progressive scan revisits every block of the picture: past the cap, a file is
    // refused before Qt's decoder spends seconds on it; below it, decoded as usual.
    void capsProgressiveScans()
    {
        const QImage source = noise(64, 48);
        const QByteArray within = jpegWithScans(source, 62, false);
        QCOMPARE(TestImages::jpegScanCount(within), 64);
        QCOMPARE(loadImage(within).size(), QSize(64, 48));
        const QByteArray beyond = jpegWithScans(source, 62, true);
        QVERIFY(TestImages::jpegScanCount(beyond) > kMaxJpegScans);
        expectRefusal(beyond, QStringLiteral("more than %1 progressive scans").arg(kMaxJpegScans));
    }

    // Millions of pixels from a file a thousandth of their number: refused from the
    // header for each format's own bound, while the same picture in a format whose coding
    // cannot pack it that tight decodes.
    void refusesPixelsFarBeyondWhatTheFileHolds()
    {
        const QByteArray webp = flatLosslessWebp(3000, 2000);
        QVERIFY2(webp.size() * maxPixelsPerFileByte("webp") < 3000 * 2000, QByteArray::number(webp.size()));
        expectRefusal(webp, QStringLiteral("3000 x 2000 pixels declared in only"));
        QImage flat(3000, 2000, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QCOMPARE(loadImage(encode(flat, "jpeg")).size(), QSize(3000, 2000));
    }

    // Work asked to stop before or while it decodes ends with WorkCancelled, whatever the
    // format, and gives its memory back.
    void aCancelledDecodeStops_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage source = noise(200, 100);
        QTest::newRow("jpeg") << encode(source, "jpeg");
        QTest::newRow("progressive jpeg") << progressiveJpeg(source);
        QTest::newRow("png") << encode(source, "png");
        QTest::newRow("gif") << TestImages::gif(source);
        QFile heic(QStringLiteral(QUILLMAR_TEST_DATA "/engine/sideways_rot90.heic"));
        QVERIFY(heic.open(QIODevice::ReadOnly));
        QTest::newRow("heic") << heic.readAll();
    }
    void aCancelledDecodeStops()
    {
        QFETCH(QByteArray, bytes);
        std::stop_source stop;
        const CancellationScope scope(stop.get_token());
        QVERIFY(!loadImage(bytes).isNull());
        stop.request_stop();
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, loadImage(bytes));
        QCOMPARE(MemoryBudget::global().available(), MemoryBudget::global().capacity());
    }

    // Tiny files declaring 14000 x 14000 pixels (below the pixel cap) are refused from
    // their header, before gigabytes are allocated and filled.
    void refusesDecompressionBombs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << pngDeclaring(14000, 14000);
        QTest::newRow("bmp") << bmpDeclaring(14000, 14000);
        QTest::newRow("gif") << gifDeclaring(14000, 14000);
        // Qt reports the empty frame's size but allocates the screen's.
        QByteArray emptyFrame = gifDeclaring(14000, 14000);
        emptyFrame.replace(13 + 6 + 5, 4, le16(0) + le16(0));
        QTest::newRow("gif, empty frame") << emptyFrame;
        QTest::newRow("jpeg") << jpegDeclaring(14000, 14000);
    }
    void refusesDecompressionBombs()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() < 2000);
        expectRefusal(bytes, QStringLiteral("14000 x 14000 pixels declared in only"));
    }

    // The same kind of files at a size that is a plausible picture decode as usual, so
    // the bombs above are refused for their size, not their make-up.
    // (The GIF's frame, one pixel of data, is damage at any size.)
    void decodesSmallFilesOfTheSameMakeUp()
    {
        QCOMPARE(loadImage(bmpDeclaring(64, 32)).size(), QSize(64, 32));
        expectRefusal(gifDeclaring(64, 32), QStringLiteral("covers 1 of the frame's 2048 pixels"));
        QCOMPARE(loadImage(TestImages::gif(noise(64, 32))).size(), QSize(64, 32));
    }

    // An image that alone needs more than the whole budget is refused at once, saying
    // why; the memory of a refused or finished image goes back to the budget.
    void refusesAnImageAboveTheMemoryBudget()
    {
        MemoryBudget &budget = MemoryBudget::global();
        const qint64 capacity = budget.capacity();
        budget.setCapacity(1024 * 1024);
        const QByteArray png = encode(noise(1000, 1000), "png");
        try {
            loadImage(png);
            budget.setCapacity(capacity);
            QFAIL("decoded");
        } catch (const WatermarkError &error) {
            budget.setCapacity(capacity);
            QVERIFY2(
                error.message().contains(QLatin1String("1000 x 1000 pixels needs about")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("at most 1 MB")), qPrintable(error.message()));
        }
        QCOMPARE(loadImage(png).size(), QSize(1000, 1000));
        QCOMPARE(budget.available(), budget.capacity());
    }

    // Four decodes that each need most of the budget all succeed, one after the other.
    void concurrentDecodesWaitForTheirMemory()
    {
        MemoryBudget &budget = MemoryBudget::global();
        const qint64 capacity = budget.capacity();
        const QByteArray png = encode(noise(500, 400), "png");
        budget.setCapacity(500 * 400 * 12);
        const QList<int> runs { 0, 1, 2, 3 };
        const QList<QSize> sizes = QtConcurrent::blockingMapped(runs, [&png](int) { return loadImage(png).size(); });
        budget.setCapacity(capacity);
        QCOMPARE(sizes, QList<QSize>(4, QSize(500, 400)));
        QCOMPARE(budget.available(), budget.capacity());
    }

    void decodesLosslessFormats_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("png");
        QTest::newRow("bmp") << QByteArray("bmp");
        QTest::newRow("tiff") << QByteArray("tiff");
    }
    void decodesLosslessFormats()
    {
        QFETCH(QByteArray, format);
        const QImage source = noise(33, 17);
        QCOMPARE(loadImage(encode(source, format)).convertToFormat(QImage::Format_RGB32), source);
    }

    // Colour JPEGs are decoded by the pass that checks their data, everything else by
    // Qt's readers, into memory of the loader's own; whatever the path, the pixels and the
    // colour space are what Qt's reader gives, turned upright and at the size asked for.
    void decodesTheSamePixelsAsQt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longEdge");
        // Large enough for buffers of whole huge pages; odd sizes leave partial blocks.
        const QImage photo = noise(1203, 701);
        const QByteArray jpeg = encode(photo, "jpeg");
        QTest::newRow("colour JPEG") << jpeg << 0;
        QTest::newRow("colour JPEG at 3/8, scaled after") << jpeg << 451;
        QTest::newRow("colour JPEG at 1/8 exactly") << jpeg << 151;
        for (int orientation = 2; orientation <= 8; ++orientation) {
            const QByteArray turned = withOrientation(jpeg, orientation);
            QTest::addRow("EXIF orientation %d", orientation) << turned << 0;
            QTest::addRow("EXIF orientation %d, at 5/8", orientation) << turned << 700;
        }
        QTest::newRow("progressive") << progressiveJpeg(photo) << 0;
        QTest::newRow("progressive at 1/2") << progressiveJpeg(photo) << 602;
        QTest::newRow("4:4:4") << colourJpeg(photo, { 1, 1, 0, false, {} }) << 0;
        QTest::newRow("4:2:2 with restart markers, at 7/8") << colourJpeg(photo, { 2, 1, 3, false, {} }) << 1050;
        QTest::newRow("progressive 4:4:4, turned") << withOrientation(colourJpeg(photo, { 1, 1, 0, true, {} }), 6) << 0;
        QTest::newRow("ICC profile") << colourJpeg(
            photo, { 2, 2, 0, false, QColorSpace(QColorSpace::DisplayP3).iccProfile() })
                                     << 0;
        QTest::newRow("grey JPEG") << encode(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg") << 0;
        QTest::newRow("grey JPEG at 1/4") << encode(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg") << 300;
        QTest::newRow("PNG with transparency") << encode(noise(1200, 700, QImage::Format_ARGB32), "png") << 0;
        QTest::newRow("small JPEG") << encode(noise(5, 3), "jpeg") << 0;
    }
    void decodesTheSamePixelsAsQt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longEdge);
        QImage loaded = loadImageForWork(bytes, 0, {}, longEdge).image;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? reader.size().transposed() : reader.size();
        const QSize wanted = sizeForLongEdge(upright, longEdge);
        if (wanted != upright)
            reader.setScaledSize(turned ? wanted.transposed() : wanted);
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());
        QCOMPARE(loaded.size(), wanted);
        QCOMPARE(loaded.format(), expected.format());
        QCOMPARE(loaded, expected);
        QCOMPARE(loaded.colorSpace(), expected.colorSpace());
        // Painted on and copied like a canvas, then dropped: the memory's owner is right.
        const QImage before = loaded.copy();
        QPainter(&loaded).fillRect(0, 0, 2, 2, Qt::white);
        QCOMPARE(before, expected);
        QCOMPARE(QColor(loaded.pixel(1, 1)), QColor(Qt::white));
    }

    // The pass over a JPEG's data decodes only colour pictures, and only whole ones; the
    // rest is left to Qt's reader.
    void checksAndDecodesColourJpegsInOnePass_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("eighths");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<bool>("damaged");
        const QImage photo = noise(300, 200);
        const QByteArray jpeg = encode(photo, "jpeg");
        QTest::newRow("colour, whole size") << jpeg << 8 << true << false;
        QTest::newRow("colour, a quarter") << jpeg << 2 << true << false;
        QTest::newRow("colour, checked only") << jpeg << 0 << false << false;
        QTest::newRow("progressive colour") << progressiveJpeg(photo) << 8 << true << false;
        QTest::newRow("grey") << encode(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg") << 8 << false
                              << false;
        QByteArray cut = jpeg.left(jpeg.size() * 2 / 3);
        cut.append("\xFF\xD9");
        QTest::newRow("colour, cut short") << cut << 8 << false << true;
        QByteArray progressiveCut = progressiveJpeg(photo);
        progressiveCut = progressiveCut.left(progressiveCut.size() * 2 / 3) + "\xFF\xD9";
        QTest::newRow("progressive colour, cut short") << progressiveCut << 8 << false << true;
    }
    void checksAndDecodesColourJpegsInOnePass()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, eighths);
        QFETCH(bool, decoded);
        QFETCH(bool, damaged);
        int allocations = 0;
        const CheckedJpeg checked = checkJpegData(bytes, eighths, [&](const QSize &size) {
            ++allocations;
            return QImage(size, QImage::Format_RGB32);
        });
        QCOMPARE(checked.damage.has_value(), damaged);
        QCOMPARE(!checked.image.isNull(), decoded);
        if (decoded) {
            QCOMPARE(allocations, 1);
            QCOMPARE(checked.image.size(), QSize(300 * eighths / 8, 200 * eighths / 8));
        }
    }

    // 36 megapixels of 32-bit pixels exceed Qt's default allocation limit of 128 MB.
    void decodesAboveQtDefaultLimit()
    {
        QImage white(6000, 6000, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QByteArray jpeg = encode(white, "jpeg");
        white = QImage();
        QCOMPARE(loadImage(jpeg).size(), QSize(6000, 6000));
    }

    void firstFrameOfAnimation()
    {
        QFile file(QStringLiteral(QUILLMAR_TEST_DATA "/engine/two_frames.gif"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage image = loadImage(file.readAll());
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::red));
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
