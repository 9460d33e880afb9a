// SPDX-License-Identifier: MIT
#include "ui/home/natural_size_region.h"

#include <QTest>

// The part of a photo a natural-size tile decodes, and when it must decode another.
class TestNaturalSizeRegion : public QObject {
    Q_OBJECT

private slots:
    void partIsTheViewAndAnEighthAroundItWithinThePhoto_data()
    {
        QTest::addColumn<QRectF>("view");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QRect>("part");
        const QSize photo(4000, 3000);
        // An eighth of 400 is 50; the left and top margins fall outside the photo and are cut off,
        // leaving 450 a side.
        QTest::newRow("top left corner") << QRectF(0, 0, 400, 400) << photo << QRect(0, 0, 450, 450);
        // Each axis has its own margin, 400 / 8 = 50 across and 320 / 8 = 40 down, added on both
        // sides.
        QTest::newRow("middle") << QRectF(1000, 800, 400, 320) << photo << QRect(950, 760, 500, 400);
        QTest::newRow("bottom right corner") << QRectF(3600, 2600, 400, 400) << photo << QRect(3550, 2550, 450, 450);
        // Across, 50.5 to 550.5 widens to 50 to 551, so 501; down, the top is cut at 0 and 460.25
        // becomes 461.
        QTest::newRow("fractional scroll rounds outwards")
            << QRectF(100.5, 10.25, 400, 400) << photo << QRect(50, 0, 501, 461);
        QTest::newRow("photo smaller than the view")
            << QRectF(0, 0, 400, 400) << QSize(200, 150) << QRect(0, 0, 200, 150);
        // Even with its margin the view starts at x 4950, past the photo's 4000. QRect equality
        // compares coordinates, so the result must equal QRect() itself, not merely be empty.
        QTest::newRow("view outside the photo") << QRectF(5000, 0, 400, 400) << photo << QRect();
    }
    void partIsTheViewAndAnEighthAroundItWithinThePhoto()
    {
        QFETCH(QRectF, view);
        QFETCH(QSize, photo);
        QFETCH(QRect, part);
        QCOMPARE(NaturalSizeRegion::around(view, photo), part);
    }

    void aPartCoversTheViewUntilTheViewLeavesIt_data()
    {
        QTest::addColumn<QRect>("part");
        QTest::addColumn<QRectF>("view");
        QTest::addColumn<bool>("covers");
        const QRect part(950, 760, 500, 400); // decoded around the view (1000, 800, 400, 320)
        QTest::newRow("the view it was decoded for") << part << QRectF(1000, 800, 400, 320) << true;
        // 1050 + 400 = 1450 and 840 + 320 = 1160 are exactly the part's right and bottom edges,
        // and touching them still counts as covered.
        QTest::newRow("scrolled within the margin") << part << QRectF(1050, 840, 400, 320) << true;
        QTest::newRow("scrolled exactly to the margin's edge") << part << QRectF(950, 760, 400, 320) << true;
        QTest::newRow("one pixel past the right") << part << QRectF(1051, 800, 400, 320) << false;
        QTest::newRow("one pixel past the top") << part << QRectF(1000, 759, 400, 320) << false;
        QTest::newRow("nothing decoded yet") << QRect() << QRectF(0, 0, 400, 320) << false;
        // At the photo's edge the view shows less than its size; the part need only hold that.
        QTest::newRow("view reaching past the photo's end")
            << QRect(3550, 2550, 450, 450) << QRectF(3700, 2700, 400, 400) << true;
    }
    void aPartCoversTheViewUntilTheViewLeavesIt()
    {
        QFETCH(QRect, part);
        QFETCH(QRectF, view);
        QFETCH(bool, covers);
        // With the photo ending at 4000, the last row's view from 3700 to 4100 needs only 3700 to
        // 4000, where its part ends.
        QCOMPARE(NaturalSizeRegion::covers(part, view, QSize(4000, 3000)), covers);
    }
};

QTEST_GUILESS_MAIN(TestNaturalSizeRegion)
#include "tst_natural_size_region.moc"
