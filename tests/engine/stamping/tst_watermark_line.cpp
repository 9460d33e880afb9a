// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_line.h"
#include "engine/watermark_error.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTest>

// Rows are checked against widths measured independently with QFontMetricsF. Each
// expected piece is (x, number of characters drawn).
class TestWatermarkLine : public QObject {
    Q_OBJECT

private:
    QImage m_surface { 8, 8, QImage::Format_RGB32 };
    QFont m_font;

    // Measures against the same surface that layout() hands to WatermarkLine, so both sides
    // resolve the font for one device.
    double advance(const QString &text) const { return QFontMetricsF(m_font, &m_surface).horizontalAdvance(text); }

private slots:
    // A size in pixels does not depend on the surface's resolution, so the sums in layout_data()
    // hold on every machine.
    void initTestCase() { m_font.setPixelSize(40); }

    void layout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("diagonal");
        QTest::addColumn<double>("gap");
        QTest::addColumn<qint64>("copies");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<QPointF>>("pieces");

        // Advances are multiples of 1/64 px, so a gap that completes a copy to 256 px
        // makes the sums exact.
        const QString w3 = QStringLiteral("WWW");
        // With pitch a + g = 256 and half a gap before the first copy, three copies and the gaps
        // around them fill 3 * 256 = 768 px exactly, leaving nothing to centre.
        const double a = advance(w3);
        const double g = 256 - a;
        QTest::newRow("sequence exactly as wide as the diagonal")
            << w3 << 768.0 << g << qint64(3) << 768.0
            << QList<QPointF> { { g / 2, 3 }, { g / 2 + 256, 3 }, { g / 2 + 512, 3 } };

        // Here the third copy's whole gap fits too, and 10 px remain. Half of them, 5 px, shifts
        // each piece. The expected count is 4 although three pieces are drawn: the fourth copy is
        // counted but no letter of it fits.
        const double afterSpacer = g / 2 + 3 * 256;
        const double d1 = afterSpacer + 10;
        const double o1 = (d1 - afterSpacer) / 2;
        QTest::newRow("line ends after a gap, centred")
            << w3 << d1 << g << qint64(4) << d1
            << QList<QPointF> { { o1 + g / 2, 3 }, { o1 + g / 2 + 256, 3 }, { o1 + g / 2 + 512, 3 } };

        // The line stops right after the third copy with 6 px left, too few for the next gap, so
        // the pieces move by 3 px.
        const double d2 = g / 2 + 2 * 256 + a + 6;
        const double o2 = (d2 - (g / 2 + 2 * 256 + a)) / 2;
        QTest::newRow("line ends after a copy, centred")
            << w3 << d2 << g << qint64(3) << d2
            << QList<QPointF> { { o2 + g / 2, 3 }, { o2 + g / 2 + 256, 3 }, { o2 + g / 2 + 512, 3 } };

        const QString spaced = QStringLiteral("WW WW");
        const double as = advance(spaced);
        // Half the gap (20), two full copies with their gaps, then only the first word of the
        // third. The 1 px added to the diagonal becomes the 0.5 offset, and the last piece has 3
        // characters because the space after "WW" belongs to it without adding width.
        const double used = 20 + 2 * (as + 40) + advance(QStringLiteral("WW"));
        QTest::newRow("last copy cut at its space, trailing space ignored")
            << spaced << used + 1 << 40.0 << qint64(3) << used + 1
            << QList<QPointF> { { 0.5 + 20, 5 }, { 0.5 + 20 + as + 40, 5 }, { 0.5 + 20 + 2 * (as + 40), 3 } };

        // The copy and its gap need as + 60, more than the diagonal's as + 10, so one copy
        // remains. It starts at 0 without a leading half gap, and the line is as wide as the text,
        // not the diagonal.
        QTest::newRow("one copy, narrower than the diagonal")
            << spaced << as + 10 << 60.0 << qint64(1) << as << QList<QPointF> { { 0, 5 } };

        const QString three = QStringLiteral("WW WW WW");
        // The 2 px to spare cannot hold the third word, so the piece ends after the second space:
        // 5 characters and that space make 6.
        const double cut = advance(QStringLiteral("WW WW")) + 2;
        QTest::newRow("one copy, cut at a space")
            << three << cut << 60.0 << qint64(1) << cut << QList<QPointF> { { 0, 6 } };

        const QString word = QStringLiteral("WWWWWWWW");
        // Without a space to break at, the cut falls after the third letter, as 1 px is too little
        // for a fourth.
        const double narrow = advance(QStringLiteral("WWW")) + 1;
        QTest::newRow("one overlong word, cut between letters")
            << word << narrow << 60.0 << qint64(1) << narrow << QList<QPointF> { { 0, 3 } };

        QTest::newRow("ideographs break anywhere")
            << QString::fromUtf8("仅供办理") << advance(QString::fromUtf8("仅供")) + 1 << 0.0 << qint64(1)
            << advance(QString::fromUtf8("仅供")) + 1 << QList<QPointF> { { 0, 2 } };
    }
    void layout()
    {
        QFETCH(QString, text);
        QFETCH(double, diagonal);
        QFETCH(double, gap);
        QFETCH(qint64, copies);
        QFETCH(double, width);
        QFETCH(QList<QPointF>, pieces);

        const WatermarkLine line(text, m_font, &m_surface, diagonal, gap);
        QCOMPARE(line.copyCount(), copies);
        QCOMPARE(line.singleCopyWidth(), std::min(advance(text), diagonal));
        QCOMPARE(line.width(), width);
        // The line rounds its ascent and descent; ideographs come from a fallback font,
        // which may make it taller still.
        const double fontHeight = QFontMetricsF(m_font, &m_surface).height();
        QVERIFY(line.height() >= fontHeight);
        // Rounding the ascent and the descent up adds less than 1 px each, hence the bound of 2.
        // It is checked only where the text starts with an ASCII character.
        if (text.at(0).unicode() < 0x80)
            QVERIFY(line.height() < fontHeight + 2);
        QList<QPointF> actual;
        for (const WatermarkLine::Piece &piece : line.pieces())
            actual.append(QPointF(piece.x, piece.length));
        QCOMPARE(actual, pieces);
    }

    void keepsOnlyTheFirstLine()
    {
        // The diagonal of 1000 is far wider than the text, so the copy's width is the advance of
        // "WW" and not a capped value.
        const WatermarkLine line(QStringLiteral("WW\nXX"), m_font, &m_surface, 1000, 60);
        QCOMPARE(line.text(), QStringLiteral("WW"));
        QCOMPARE(line.singleCopyWidth(), advance(QStringLiteral("WW")));
    }

    void refusesCopiesNarrowerThanAPixel()
    {
        // Empty text has no advance, so a copy with its gap takes 0.5 px and the 1000 px diagonal
        // would need 2000 of them.
        QVERIFY_THROWS_EXCEPTION(WatermarkError, WatermarkLine(QString(), m_font, &m_surface, 1000, 0.5));
    }
};

// Font metrics need a QGuiApplication, which this macro creates before the test object;
// QTEST_GUILESS_MAIN would not.
QTEST_MAIN(TestWatermarkLine)
#include "tst_watermark_line.moc"
