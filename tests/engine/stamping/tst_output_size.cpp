// SPDX-License-Identifier: MIT
#include "engine/decode/display_image.h"
#include "engine/decode/image_loader.h"
#include "engine/memory/memory_budget.h"
#include "engine/stamp/watermark_renderer.h"
#include "engine/watermark_error.h"
#include "test_images.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>

namespace {
using TestImages::encode;
using TestImages::photoLike;
using TestImages::psnr;
using TestImages::stampParams;
using TestImages::withOrientation;

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMAR_TEST_DATA "/engine/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The photo as a viewer shows it: decoded whole, turned upright.
QImage viewed(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}
} // namespace

class TestOutputSize : public QObject {
    Q_OBJECT

private slots:
    void sizeForTheLongEdge_data()
    {
        QTest::addColumn<QSize>("upright");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape") << QSize(4000, 3000) << 1600 << QSize(1600, 1200);
        QTest::newRow("portrait, short edge rounded") << QSize(2000, 3000) << 1600 << QSize(1067, 1600);
        QTest::newRow("square") << QSize(3024, 3024) << 2560 << QSize(2560, 2560);
        QTest::newRow("tall strip") << QSize(300, 4000) << 1600 << QSize(120, 1600);
        QTest::newRow("a line keeps one pixel") << QSize(5000, 1) << 1600 << QSize(1600, 1);
        QTest::newRow("already smaller") << QSize(1200, 800) << 1600 << QSize(1200, 800);
        QTest::newRow("exactly the edge") << QSize(900, 1600) << 1600 << QSize(900, 1600);
        QTest::newRow("own size") << QSize(4000, 3000) << 0 << QSize(4000, 3000);
    }
    void sizeForTheLongEdge()
    {
        QFETCH(QSize, upright);
        QFETCH(int, longEdge);
        QFETCH(QSize, expected);
        QCOMPARE(sizeForLongEdge(upright, longEdge), expected);
    }

    // Every shape and orientation comes out with its long edge exact, upright; a photo no
    // larger than the edge comes out as it would at its own size.
    void stampedAtTheLongEdge_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("landscape jpeg") << encode(photoLike(3000, 2000), "JPG") << 1600 << QSize(1600, 1067);
        QTest::newRow("portrait png") << encode(photoLike(2000, 3000), "PNG") << 1600 << QSize(1067, 1600);
        QTest::newRow("square webp") << encode(photoLike(2000, 2000), "WEBP") << 1600 << QSize(1600, 1600);
        QTest::newRow("tall strip jpeg") << encode(photoLike(400, 3600), "JPG") << 1600 << QSize(178, 1600);
        QTest::newRow("jpeg turned by exif 6")
            << withOrientation(encode(photoLike(3000, 2000), "JPG"), 6) << 1600 << QSize(1067, 1600);
        QTest::newRow("jpeg turned by exif 8")
            << withOrientation(encode(photoLike(2000, 3000), "JPG"), 8) << 2560 << QSize(2560, 1707);
        QTest::newRow("heic turned by its rotation")
            << fixture("sideways_rot90.heic") << 30 << QSize(15, 30); // stored 40 x 20
        QTest::newRow("avif turned by its rotation") << fixture("sideways_rot90.avif") << 30 << QSize(15, 30);
        QTest::newRow("smaller than the edge") << encode(photoLike(1200, 800), "JPG") << 1600 << QSize(1200, 800);
        QTest::newRow("exactly the edge") << encode(photoLike(1600, 900), "PNG") << 1600 << QSize(1600, 900);
    }
    void stampedAtTheLongEdge()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longEdge);
        QFETCH(QSize, expected);
        const QImage stamped = stampWatermark(stampParams(bytes, longEdge));
        QCOMPARE(stamped.size(), expected);
        const QSize own = uprightImageSize(bytes);
        if (std::max(own.width(), own.height()) <= longEdge)
            QVERIFY(stamped == stampWatermark(stampParams(bytes, 0)));
    }

    // A photo saved at a long edge is stamped as that smaller photo would be: the rows
    // laid out on the smaller size, the text as large in pixels. Compared with stamping a
    // lossless copy scaled beforehand, the two differ only by how the scaling was done
    // (libjpeg's reduced decoding for a JPEG): 64.5 dB or more on these pictures, so 40
    // leaves room for another libjpeg's rounding. Rows one pixel off fall to about 29 dB
    // (fittedStampIsTheFullStampShrunk), and rows laid out on the full size and shrunk
    // with the photo, their text a fraction of the size, to 19-20 dB.
    void stampedAsTheScaledPhotoWouldBe_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longEdge");
        QTest::newRow("landscape jpeg") << encode(photoLike(3200, 2400), "JPG") << 1600;
        QTest::newRow("landscape jpeg, large") << encode(photoLike(3200, 2400), "JPG") << 2560;
        QTest::newRow("portrait png") << encode(photoLike(2000, 3000), "PNG") << 1600;
        QTest::newRow("strip webp") << encode(photoLike(600, 3000), "WEBP") << 1600;
        QTest::newRow("jpeg turned by exif 6") << withOrientation(encode(photoLike(3000, 2000), "JPG"), 6) << 1600;
        QTest::newRow("jpeg turned by exif 8") << withOrientation(encode(photoLike(2000, 3000), "JPG"), 8) << 1600;
    }
    void stampedAsTheScaledPhotoWouldBe()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longEdge);
        const QImage photo = viewed(bytes);
        const QSize size = sizeForLongEdge(photo.size(), longEdge);
        const QByteArray scaled = encode(photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "PNG");
        const QImage expected = stampWatermark(stampParams(scaled, 0));

        const QImage stamped = stampWatermark(stampParams(bytes, longEdge));
        QCOMPARE(stamped.size(), size);
        const double ratio = psnr(expected, stamped);
        QVERIFY2(ratio > 40, qPrintable(QStringLiteral("%1 dB").arg(ratio)));

        // The bound tells the two layouts apart on this picture.
        const QImage shrunk
            = stampWatermark(stampParams(bytes, 0)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double wrong = psnr(expected, shrunk);
        QVERIFY2(wrong < 25, qPrintable(QStringLiteral("%1 dB for the full-size layout").arg(wrong)));
    }

    // A preview of a save at a long edge is that save, fitted to the preview's bound:
    // shrunk the two ways, 32.8-35.2 dB apart on these pictures, as a preview at the
    // photo's own size is (fittedStampIsTheFullStampShrunk).
    void previewIsTheSizedSaveFitted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longEdge");
        QTest::newRow("jpeg at 1600") << encode(photoLike(3000, 2000), "JPG") << 1600;
        QTest::newRow("jpeg turned, at 2560") << withOrientation(encode(photoLike(4000, 3000), "JPG"), 6) << 2560;
        QTest::newRow("png at 1600") << encode(photoLike(2000, 3000), "PNG") << 1600;
    }
    void previewIsTheSizedSaveFitted()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longEdge);
        const WatermarkParams p = stampParams(bytes, longEdge);
        const QImage saved = stampWatermark(p);
        for (const QSize bound : { QSize(1000, 1000), QSize(480, 480) }) {
            const QImage preview = stampWatermark(p, bound);
            const QImage expected = fitWithin(saved, bound);
            QCOMPARE(preview.size(), expected.size());
            const double ratio = psnr(expected, preview);
            QVERIFY2(ratio > 30, qPrintable(QStringLiteral("%1 dB at %2").arg(ratio).arg(bound.width())));
        }
        // A bound the save fits in shows the save itself.
        QVERIFY(stampWatermark(p, QSize(longEdge, longEdge)) == saved);
    }

    // The memory a decode waits for is that of the size decoded: a JPEG decoded at an
    // eighth of its size needs a fraction of a full decode; a PNG is decoded whole first.
    void memoryFollowsTheDecodedSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<bool>("fits");
        const QImage photo = photoLike(4000, 3000);
        QTest::newRow("jpeg, full size") << encode(photo, "JPG") << 0 << false;
        QTest::newRow("jpeg at 1000") << encode(photo, "JPG") << 1000 << true;
        QTest::newRow("jpeg turned, at 1000") << withOrientation(encode(photo, "JPG"), 6) << 1000 << true;
        QTest::newRow("png at 1000") << encode(photo, "PNG") << 1000 << false;
    }
    void memoryFollowsTheDecodedSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longEdge);
        QFETCH(bool, fits);
        MemoryBudget &budget = MemoryBudget::global();
        const qint64 capacity = budget.capacity();
        // A 4000 x 3000 decode needs about 100 MB; at 1000 x 750, about 10.
        budget.setCapacity(qint64(24) * 1024 * 1024);
        QSize loaded;
        QString refusal;
        try {
            loaded = loadImageForWork(bytes, 4, {}, longEdge).image.size();
        } catch (const WatermarkError &error) {
            refusal = error.message();
        }
        budget.setCapacity(capacity);
        QCOMPARE(budget.available(), budget.capacity());
        if (!fits) {
            QVERIFY2(refusal.contains(QLatin1String("needs about")), qPrintable(refusal));
            return;
        }
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QCOMPARE(std::max(loaded.width(), loaded.height()), longEdge);
    }
};

QTEST_MAIN(TestOutputSize)
#include "tst_output_size.moc"
