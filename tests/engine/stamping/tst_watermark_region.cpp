// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_renderer.h"
#include "engine/watermark_error.h"
#include "test_images.h"

#include <QTest>

// A part of the result stamped alone has the pixels of the whole result there, whatever
// the photo's shape, orientation and output size.
class TestWatermarkRegion : public QObject {
    Q_OBJECT

    static constexpr double kSamePixelsPsnr = 48.0;

    // Where the two images differ, as "x,y" of the first pixel; empty when they are equal.
    static QString firstDifference(const QImage &a, const QImage &b)
    {
        // Sizes are compared first because the loops below take their bounds from one image and
        // read both.
        if (a.size() != b.size())
            return QStringLiteral("size %1x%2 vs %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        // One common format makes pixel values comparable when the two images are stored
        // differently.
        const QImage x = a.convertToFormat(QImage::Format_ARGB32);
        const QImage y = b.convertToFormat(QImage::Format_ARGB32);
        // Rows run on the outside, so the pixel reported is the leftmost one of the topmost row
        // that differs.
        for (int row = 0; row < x.height(); ++row) {
            for (int column = 0; column < x.width(); ++column) {
                if (x.pixel(column, row) != y.pixel(column, row))
                    return QStringLiteral("%1,%2 %3 vs %4")
                        .arg(column)
                        .arg(row)
                        .arg(x.pixel(column, row), 0, 16)
                        .arg(y.pixel(column, row), 0, 16);
            }
        }
        return {};
    }

private slots:
    void regionIsTheWholeResultsPart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QRect>("region");

        const QByteArray landscape = TestImages::encode(TestImages::photoLike(900, 600), "JPG");
        const QByteArray portrait = TestImages::encode(TestImages::photoLike(420, 700), "PNG");
        // Stored 700 x 440, shown upright as 440 x 700.
        const QByteArray turned
            = TestImages::withOrientation(TestImages::encode(TestImages::photoLike(700, 440), "JPG"), 6);
        const QByteArray large = TestImages::encode(TestImages::photoLike(2400, 1800), "JPG");
        // Noise with an alpha channel covers photos whose own pixels are not opaque, which the
        // JPEG rows cannot.
        const QByteArray translucent = TestImages::encode(TestImages::noise(500, 300, QImage::Format_ARGB32), "PNG");

        const struct {
            const char *name;
            QByteArray bytes;
            int longEdge;
        } photos[] = {
            { "landscape jpeg", landscape, 0 },
            { "landscape jpeg, long edge 600", landscape, 600 },
            { "portrait png", portrait, 0 },
            { "portrait png, long edge 500", portrait, 500 },
            { "exif turned jpeg", turned, 0 },
            { "exif turned jpeg, long edge 500", turned, 500 },
            { "12 mp-like jpeg, long edge 1600", large, 1600 },
            { "12 mp-like jpeg", large, 0 },
            { "translucent png", translucent, 0 },
        };
        // These regions meet every photo above, even the smallest: the portrait fitted to 500 is
        // 300 x 500, so the last region still keeps 50 x 250 of it. Some are cut by the edge there
        // as well: "inside" ends at x = 340 and loses 40 columns. A new photo or region has to
        // overlap in the same way, or the stamp is refused instead of compared.
        const struct {
            const char *name;
            QRect region;
        } regions[] = {
            { "top-left corner", QRect(0, 0, 160, 120) },
            { "inside", QRect(137, 211, 203, 97) },
            { "odd offset, one row", QRect(33, 151, 250, 1) },
            { "past the bottom-right edge", QRect(250, 250, 5000, 5000) },
        };
        // Each photo is paired with each region, 9 * 4 = 36 rows, and the row name carries both
        // labels so a failure points to its pair.
        for (const auto &photo : photos) {
            for (const auto &region : regions)
                QTest::addRow("%s, %s", photo.name, region.name) << photo.bytes << photo.longEdge << region.region;
        }
    }
    void regionIsTheWholeResultsPart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, longEdge);
        QFETCH(QRect, region);

        const WatermarkParams p = TestImages::stampParams(bytes, longEdge);
        const QImage whole = stampWatermark(p);
        // The expected part is clipped here, while the call below gets the region as it is, so the
        // clipping done by stampWatermarkRegion is tested too. On the 900 x 600 photo, the region
        // of 5000 x 5000 at 250,250 becomes 650 x 350.
        const QRect clipped = region.intersected(whole.rect());
        const QImage part = stampWatermarkRegion(p, region);

        // Glyph edges rasterised at another offset, and JPEG rows decoded from a cut, may
        // round one step apart: measured at 57 dB at worst (99 means equal), while the part
        // one pixel over measures at most 37 dB.
        QVERIFY2(TestImages::psnr(part, whole.copy(clipped)) >= kSamePixelsPsnr,
            qPrintable(QStringLiteral("first differing pixel: ") + firstDifference(part, whole.copy(clipped))));
        // The comparison tells parts apart: the part one pixel over is not the same.
        const QRect shifted = clipped.translated(clipped.right() + 1 < whole.width() ? 1 : -1, 0);
        QVERIFY(TestImages::psnr(part, whole.copy(shifted)) < kSamePixelsPsnr);
    }

    void refusesWhatTheWholeRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<double>("fontSize");

        // Each row below breaks one thing and keeps the rest valid, so the refusal has a single
        // cause. The first region starts at x = 400, right of the 300 px photo; the second lies
        // inside it but has no area.
        const QByteArray photo = TestImages::encode(TestImages::photoLike(300, 200), "PNG");
        QTest::newRow("region outside the photo") << photo << QRect(400, 0, 50, 50) << 28.0;
        QTest::newRow("empty region") << photo << QRect(10, 10, 0, 0) << 28.0;
        QTest::newRow("not a photo") << QByteArray("not a photo") << QRect(0, 0, 50, 50) << 28.0;
        QTest::newRow("invalid style") << photo << QRect(0, 0, 50, 50) << -1.0;
    }
    void refusesWhatTheWholeRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QRect, region);
        QFETCH(double, fontSize);

        // No long edge is set, so the regions are measured on the photo's own 300 x 200 pixels.
        WatermarkParams p = TestImages::stampParams(bytes, 0);
        // Replaces whatever size stampParams() chose, which lets one row pass an invalid one.
        p.fontSize = fontSize;
        QVERIFY_THROWS_EXCEPTION(WatermarkError, stampWatermarkRegion(p, region));
    }
};

QTEST_MAIN(TestWatermarkRegion)
#include "tst_watermark_region.moc"
