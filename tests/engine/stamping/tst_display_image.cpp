// SPDX-License-Identifier: MIT
#include "engine/decode/display_image.h"
#include "engine/decode/image_loader.h"
#include "engine/watermark_error.h"
#include "test_images.h"

#include <QFile>
#include <QTest>

using namespace TestImages;

// Pictures decoded for the screen: upright, no larger than asked, and refused like the
// stamping path refuses them.
class TestDisplayImage : public QObject {
    Q_OBJECT

    // 20 x 40 once upright: red at the top, blue at the bottom; stored sideways.
    static QByteArray sidewaysPhoto(const QString &name = QStringLiteral("rotated_exif6.jpg"))
    {
        // The build defines QUILLMAR_TEST_DATA as a string literal, which the compiler joins with
        // the folder name that follows.
        QFile file(QStringLiteral(QUILLMAR_TEST_DATA "/engine/") + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Wide margins, because lossy compression shifts the colours a little.
    static bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 60; }
    static bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60; }

private slots:
    void uprightSizeComesFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("EXIF orientation 6") << sidewaysPhoto() << QSize(20, 40);
        // Here the turn is stored in a box of the container, not in EXIF, and must lead to the
        // same upright size.
        QTest::newRow("HEIC rotation box") << sidewaysPhoto(QStringLiteral("sideways_rot90.heic")) << QSize(20, 40);
        QTest::newRow("AVIF rotation box") << sidewaysPhoto(QStringLiteral("sideways_rot90.avif")) << QSize(20, 40);
        // Forty bytes end before the size can be read, so the answer is an invalid QSize, the same
        // as for bytes that are no image.
        QTest::newRow("HEIC cut inside its boxes")
            << sidewaysPhoto(QStringLiteral("sideways_rot90.heic")).left(40) << QSize();
        QTest::newRow("plain PNG") << encode(noise(30, 10), "PNG") << QSize(30, 10);
        QTest::newRow("not an image") << QByteArray("hello") << QSize();
    }
    void uprightSizeComesFromTheHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QCOMPARE(uprightImageSize(bytes), size);
    }

    void fitWithinShrinksButNeverEnlarges_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("fitted");
        // The tighter side decides: 100/400 is smaller than 100/300, so both sides shrink to a
        // quarter, giving 100 x 75.
        QTest::newRow("landscape into a square") << QSize(400, 300) << QSize(100, 100) << QSize(100, 75);
        QTest::newRow("portrait into a square") << QSize(300, 400) << QSize(100, 100) << QSize(75, 100);
        QTest::newRow("already fits") << QSize(30, 20) << QSize(100, 100) << QSize(30, 20);
        // An invalid bound means no limit, not a size of nothing.
        QTest::newRow("no bound") << QSize(400, 300) << QSize() << QSize(400, 300);
    }
    void fitWithinShrinksButNeverEnlarges()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, bound);
        QFETCH(QSize, fitted);
        QCOMPARE(fitWithin(noise(image.width(), image.height()), bound).size(), fitted);
    }

    void regionsAreCutFromTheUprightPhoto()
    {
        // The region is given in upright coordinates: the full width of 20 and the top ten rows,
        // which are red.
        const QImage top = decodeRegion(sidewaysPhoto(), QRect(0, 0, 20, 10));
        QCOMPARE(top.size(), QSize(20, 10));
        QVERIFY(isRed(top.pixel(10, 5)));
        // A region reaching past the photo is clipped to it.
        const QImage bottom = decodeRegion(sidewaysPhoto(), QRect(10, 30, 50, 50));
        // From (10, 30) a 20 x 40 photo has ten columns and ten rows left, so 50 x 50 shrinks to
        // that.
        QCOMPARE(bottom.size(), QSize(10, 10));
        QVERIFY(isBlue(bottom.pixel(5, 5)));
    }

    // The fast path maps the region back through the orientation itself; every
    // orientation must cut exactly what the whole upright photo holds there.
    void checkedRegionsMatchTheWholeUprightPhoto_data()
    {
        QTest::addColumn<int>("orientation");
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("EXIF orientation %d", orientation) << orientation;
    }
    void checkedRegionsMatchTheWholeUprightPhoto()
    {
        QFETCH(int, orientation);
        // Noise makes a region that is mirrored or off by one pixel differ, and unequal sides
        // reveal a missed quarter turn.
        const QByteArray bytes = withOrientation(encode(noise(48, 32), "JPG"), orientation);
        // Both sides of the comparison are decoded from the same JPEG bytes, so its losses cancel
        // out and the pixels can be compared exactly. Converting to one format keeps a difference
        // in format from failing the test.
        const QImage whole = loadImage(bytes).convertToFormat(QImage::Format_RGB32);
        // Orientations 5 to 8 include a quarter turn, which swaps width and height.
        QCOMPARE(whole.size(), orientation >= 5 ? QSize(32, 48) : QSize(48, 32));
        // The last region reaches past the photo both ways round: 28 x 17 pixels of it remain in
        // 48 x 32, and 12 x 33 in 32 x 48.
        const QList<QRect> regions { QRect(0, 0, 10, 7), QRect(5, 9, 13, 11), QRect(20, 15, 100, 100) };
        for (const QRect &region : regions) {
            const QImage part = decodeCheckedRegion(bytes, region).convertToFormat(QImage::Format_RGB32);
            // The clipping is needed on this side too, since QImage::copy fills the area outside
            // the image instead of leaving it out.
            QCOMPARE(part, whole.copy(region.intersected(whole.rect())));
        }
        // A region entirely outside the photo has nothing to clip to and throws instead of giving
        // an empty image.
        QVERIFY_THROWS_EXCEPTION(WatermarkError, decodeCheckedRegion(bytes, QRect(200, 200, 10, 10)));
    }

    void fittedPhotoIsUpright()
    {
        const QImage fitted = decodeFitted(sidewaysPhoto(), QSize(10, 10));
        // Height decides here: 40 has to fit into 10, so 20 x 40 becomes 5 x 10.
        QCOMPARE(fitted.size(), QSize(5, 10));
        // The rows tested lie near the top and bottom edges, away from the middle, where scaling
        // blends red into blue.
        QVERIFY(isRed(fitted.pixel(2, 1)));
        QVERIFY(isBlue(fitted.pixel(2, 8)));
    }

    void damagedPhotoIsRefusedNotShownHalfGrey()
    {
        const QByteArray jpeg = encode(noise(200, 200), "JPG");
        // The header survives the cut, so the size is still readable, but the pixel data ends
        // early. A lenient decoder would fill in the rest; this one must throw.
        QVERIFY_THROWS_EXCEPTION(WatermarkError, decodeFitted(jpeg.left(jpeg.size() / 3), QSize(100, 100)));
        QVERIFY_THROWS_EXCEPTION(WatermarkError, decodeRegion(QByteArray("hello"), QRect(0, 0, 10, 10)));
    }
};

QTEST_MAIN(TestDisplayImage)
#include "tst_display_image.moc"
