// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "base/logger/logger.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/display_image.h"
#include "engine/memory/memory_budget.h"
#include "engine/stamp/watermark_line.h"
#include "engine/watermark_error.h"
#include "test_images.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <set>

namespace {
using TestImages::encode;
using TestImages::photoLike;
using TestImages::psnr;

QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QImage decodePng(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes, "png");
    return image;
}

WatermarkParams params(const QByteArray &bytes, quint32 color = 0xFF000000, double opacity = 1.0)
{
    WatermarkParams p;
    p.bytes = bytes;
    p.name = QStringLiteral("photo.png");
    p.text = QStringLiteral("Only for ID check");
    p.color = color;
    p.opacity = opacity;
    return p;
}
// A run-length BMP of `width` x `height` whose data ends the bitmap at once: a whole,
// legal file of a few hundred bytes, however wide.
QByteArray runLengthBmp(int width, int height)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    const QByteArray palette = QByteArray(4, '\xFF') + QByteArray(255 * 4, '\0');
    const QByteArray pixels("\x00\x01", 2);
    const quint32 offset = 14 + 40 + quint32(palette.size());
    return QByteArray("BM") + le(offset + 2, 4) + le(0, 4) + le(offset, 4) + le(40, 4) + le(quint32(width), 4)
        + le(quint32(height), 4) + le(1, 2) + le(8, 2) + le(1, 4) + le(2, 4) + le(2835, 4) + le(2835, 4) + le(256, 4)
        + le(0, 4) + palette + pixels;
}

// Every row the diagonal layout holds, drawn whether it reaches the photo or not: what
// the stamp must equal, pixel for pixel.
QImage stampedDrawingEveryRow(const QImage &photo, const WatermarkParams &p)
{
    QImage canvas = photo.convertToFormat(QImage::Format_RGB32);
    canvas.setDotsPerMeterX(3780);
    canvas.setDotsPerMeterY(3780);
    const double diagonal = std::hypot(double(canvas.width()), double(canvas.height()));
    QFont font;
    font.setPointSizeF(p.fontSize.value_or(initialFontSize()) * 72.0 / canvas.logicalDpiY());
    font.setWeight(QFont::Normal);
    const double rowGap = p.rowGap.value_or(initialGap());
    const WatermarkLine line(p.text, font, &canvas, diagonal, p.textGap.value_or(initialGap()));
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QColor color = QColor::fromRgb(QRgb(p.color));
    color.setAlpha(int(std::round(255.0 * p.opacity)));
    painter.setPen(color);
    painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    painter.rotate(qRadiansToDegrees(std::atan2(double(canvas.height()), double(canvas.width()))));
    const double h = line.height();
    line.paint(painter, QPointF(-line.width() / 2, 0));
    const auto extraRows = qint64(std::floor(((diagonal - h) / 2) / (h + rowGap)));
    for (qint64 k = 1; k <= extraRows; ++k) {
        line.paint(painter, QPointF(-line.width() / 2, -double(k) * (h + rowGap)));
        line.paint(painter, QPointF(-line.width() / 2, double(k) * (h + rowGap)));
    }
    painter.end();
    return canvas;
}
} // namespace

class TestWatermarkRenderer : public QObject {
    Q_OBJECT

private:
    QStringList m_debugLines;
    int m_subscription = 0;

    double loggedTextHeight() const
    {
        for (const QString &line : m_debugLines) {
            if (line.startsWith(QLatin1String("Height of textPainter: ")))
                return line.mid(23).toDouble();
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        Logger::setThreshold(LogLevel::All);
        m_subscription = Logger::subscribe([this](const LogRecord &record) {
            if (record.level == LogLevel::Shout && record.message)
                m_debugLines.append(*record.message);
        });
    }
    void cleanupTestCase() { Logger::unsubscribe(m_subscription); }
    void init() { m_debugLines.clear(); }

    void desktopDefaults()
    {
        QCOMPARE(initialFontSize(), 36.0);
        QCOMPARE(initialGap(), 60.0);
    }

    void keepsSourceSize_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png square") << QByteArray("png") << QSize(1000, 1000);
        QTest::newRow("jpeg landscape") << QByteArray("jpeg") << QSize(321, 123);
        QTest::newRow("bmp one row") << QByteArray("bmp") << QSize(17, 1);
        QTest::newRow("webp portrait") << QByteArray("webp") << QSize(64, 480);
        QTest::newRow("tiff single pixel") << QByteArray("tiff") << QSize(1, 1);
    }
    void keepsSourceSize()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        const auto result = addWatermarkV2(params(encode(filled(size.width(), size.height(), Qt::white), format)));
        QVERIFY(result);
        QVERIFY(result->bytes.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(decodePng(result->bytes).size(), size);
        QCOMPARE(m_debugLines.value(0), QStringLiteral("image: %1, %2").arg(size.width()).arg(size.height()));
        QVERIFY(loggedTextHeight() > 0);
    }

    // Every inked pixel must lie in one of the 2n+1 bands that run parallel to the
    // diagonal, the centre one starting on the diagonal and lying below-left of it. In a
    // square every band crosses the image and must hold ink; in other shapes the outer
    // bands pass beyond the corners, so only those well inside are required.
    void rowsRunAlongDiagonal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("square, 45 degrees") << QSize(1000, 1000);
        QTest::newRow("landscape") << QSize(1200, 500);
        QTest::newRow("portrait") << QSize(400, 900);
    }
    void rowsRunAlongDiagonal()
    {
        QFETCH(QSize, size);
        const auto result = addWatermarkV2(params(encode(filled(size.width(), size.height(), Qt::white), "png")));
        QVERIFY(result);
        const QImage out = decodePng(result->bytes).convertToFormat(QImage::Format_RGB32);

        const double h = loggedTextHeight();
        const double r = initialGap();
        const double diagonal = std::hypot(size.width(), size.height());
        const auto n = qint64(std::floor(((diagonal - h) / 2) / (h + r)));
        QVERIFY(n >= 1);
        const double theta = std::atan2(double(size.height()), double(size.width()));
        const double cx = size.width() / 2.0;
        const double cy = size.height() / 2.0;
        // Antialiased edges may spill a little beyond the line box.
        const double tolerance = 1.5;

        std::set<qint64> inkedRows;
        int strayPixels = 0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (qGray(out.pixel(x, y)) > 200)
                    continue;
                // Distance from the diagonal, positive towards the bottom-left corner.
                const double v = -std::sin(theta) * (x + 0.5 - cx) + std::cos(theta) * (y + 0.5 - cy);
                const auto k = qint64(std::floor((v + tolerance) / (h + r)));
                const double offset = v - k * (h + r);
                if (offset < -tolerance || offset > h + tolerance || std::abs(k) > n)
                    ++strayPixels;
                else
                    inkedRows.insert(k);
            }
        }
        QCOMPARE(strayPixels, 0);
        if (size.width() == size.height()) {
            QCOMPARE(qint64(inkedRows.size()), 2 * n + 1);
        } else {
            // Distance from the diagonal to the two other corners.
            const double corner = double(size.width()) * size.height() / diagonal;
            for (qint64 k = -n; k <= n; ++k) {
                if (std::abs(k) * (h + r) + h < corner / 2)
                    QVERIFY2(inkedRows.count(k), qPrintable(QStringLiteral("row %1 has no ink").arg(k)));
            }
        }
        QVERIFY(inkedRows.count(0));
    }

    void textAlpha_data()
    {
        QTest::addColumn<quint32>("color");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::newRow("half rounds up") << quint32(0xFF123456) << 0.5 << 128;
        QTest::newRow("0.3") << quint32(0xFF123456) << 0.3 << 77;
        QTest::newRow("full") << quint32(0xFF123456) << 1.0 << 255;
        QTest::newRow("alpha byte ignored") << quint32(0x00123456) << 1.0 << 255;
        QTest::newRow("high bits beyond 32 ignored") << quint32(0x80123456) << 1.0 << 255;
    }
    // Over a fully transparent photo the most covered pixel carries exactly the text's
    // alpha, with the text's colour.
    void textAlpha()
    {
        QFETCH(quint32, color);
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        const auto result = addWatermarkV2(params(encode(filled(300, 300, Qt::transparent), "png"), color, opacity));
        QVERIFY(result);
        const QImage out = decodePng(result->bytes).convertToFormat(QImage::Format_ARGB32);
        QRgb darkest = 0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (qAlpha(out.pixel(x, y)) > qAlpha(darkest))
                    darkest = out.pixel(x, y);
            }
        }
        QCOMPARE(qAlpha(darkest), alpha);
        // Unpremultiplying a partly transparent pixel may be off by one.
        QVERIFY(std::abs(qRed(darkest) - 0x12) <= 1);
        QVERIFY(std::abs(qGreen(darkest) - 0x34) <= 1);
        QVERIFY(std::abs(qBlue(darkest) - 0x56) <= 1);
    }

    // A stamp nobody could see would leave the photo as it was while the batch reported it
    // protected: the style's check refuses it, and so does the renderer, before decoding.
    void refusesAStampThatWouldNotShow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<StyleProblem::Field>("field");
        const QString id = QStringLiteral("ID");
        QTest::newRow("opacity 0") << id << 0.0 << 36.0 << StyleProblem::Field::Opacity;
        QTest::newRow("opacity 0.001") << id << 0.001 << 36.0 << StyleProblem::Field::Opacity;
        QTest::newRow("opacity just below the faintest") << id << 0.0499 << 36.0 << StyleProblem::Field::Opacity;
        QTest::newRow("font size 0.01") << id << 1.0 << 0.01 << StyleProblem::Field::FontSize;
        QTest::newRow("font size just below the smallest") << id << 1.0 << 5.99 << StyleProblem::Field::FontSize;
        QTest::newRow("zero-width space") << QString::fromUtf16(u"\u200B") << 1.0 << 36.0 << StyleProblem::Field::Text;
        QTest::newRow("word joiners") << QString::fromUtf16(u"\u2060\u2060") << 1.0 << 36.0
                                      << StyleProblem::Field::Text;
        QTest::newRow("byte order marks among spaces")
            << QString::fromUtf16(u" \uFEFF \uFEFF ") << 1.0 << 36.0 << StyleProblem::Field::Text;
        QTest::newRow("spaces of every width")
            << QString::fromUtf16(u"\u00A0\u2003\u3000\t") << 1.0 << 36.0 << StyleProblem::Field::Text;
        QTest::newRow("Hangul filler, a letter with a blank glyph")
            << QString::fromUtf16(u"\u3164") << 1.0 << 36.0 << StyleProblem::Field::Text;
        QTest::newRow("braille blank, a symbol with a blank glyph")
            << QString::fromUtf16(u"\u2800\u2800") << 1.0 << 36.0 << StyleProblem::Field::Text;
        QTest::newRow("invisible first line, visible second")
            << QString::fromUtf16(u"\u200B\u2028ID") << 1.0 << 36.0 << StyleProblem::Field::Text;
        QTest::newRow("longer than the text field takes")
            << QString(kMaxTextLength + 1, QLatin1Char('x')) << 1.0 << 36.0 << StyleProblem::Field::TextLength;
    }
    void refusesAStampThatWouldNotShow()
    {
        QFETCH(QString, text);
        QFETCH(double, opacity);
        QFETCH(double, fontSize);
        QFETCH(StyleProblem::Field, field);
        auto p = params(encode(filled(120, 90, Qt::white), "png"), 0xFF000000, opacity);
        p.text = text;
        p.fontSize = fontSize;
        const auto problem = p.validate();
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
        try {
            stampWatermark(p);
            QFAIL("stamped");
        } catch (const WatermarkError &error) {
            QCOMPARE(error.message(), problem->message);
        }
    }

    // At the faintest opacity and the smallest size accepted, with the shortest text that
    // shows, the stamp still changes the photo.
    void theFaintestSmallestStampAcceptedShows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a letter") << QStringLiteral("I");
        QTest::newRow("a letter among invisible characters") << QString::fromUtf16(u"\u200B\u00A0.\uFEFF");
    }
    void theFaintestSmallestStampAcceptedShows()
    {
        QFETCH(QString, text);
        const QImage source = filled(200, 150, Qt::white);
        auto p = params(encode(source, "png"), 0xFF000000, kMinOpacity);
        p.text = text;
        p.fontSize = kMinFontSize;
        QVERIFY(!p.validate());
        QVERIFY(
            stampWatermark(p).convertToFormat(QImage::Format_RGB32) != source.convertToFormat(QImage::Format_RGB32));
    }

    // When one copy plus its gap spans the diagonal, each row is that single copy,
    // centred on the image's centre line: ink reaches both ends of the copy and no further.
    void singleCopyPerRow()
    {
        auto p = params(encode(filled(300, 300, Qt::white), "png"));
        p.text = QStringLiteral("MMMM");
        p.fontSize = 20;
        p.textGap = 1000;
        const auto result = addWatermarkV2(p);
        QVERIFY(result);
        const QImage out = decodePng(result->bytes);

        QFont font;
        font.setPixelSize(20);
        const double w1 = QFontMetricsF(font).horizontalAdvance(p.text);
        const double c = std::sqrt(0.5); // 45 degrees
        double minU = 1e9, maxU = -1e9;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (qGray(out.pixel(x, y)) > 200)
                    continue;
                // Position along the diagonal, measured from the image centre.
                const double u = c * (x + 0.5 - 150) + c * (y + 0.5 - 150);
                minU = std::min(minU, u);
                maxU = std::max(maxU, u);
            }
        }
        QVERIFY2(minU >= -w1 / 2 - 1.5 && minU < -w1 / 2 + 5, qPrintable(QString::number(minU)));
        QVERIFY2(maxU <= w1 / 2 + 1.5 && maxU > w1 / 2 - 5, qPrintable(QString::number(maxU)));
    }

    // The copies drawn are those that can reach the photo, which leaves every pixel as
    // drawing every row would: for real shapes, up to 1:20 panoramas, and thin strips.
    void drawsOnlyWhatReachesThePhoto_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("square") << QSize(300, 300) << 36.0;
        QTest::newRow("1:20 panorama") << QSize(2000, 100) << 36.0;
        QTest::newRow("20:1 portrait strip") << QSize(60, 1200) << 24.0;
        QTest::newRow("strip of three rows") << QSize(3000, 3) << 12.0;
        QTest::newRow("text taller than the photo") << QSize(500, 40) << 200.0;
    }
    void drawsOnlyWhatReachesThePhoto()
    {
        QFETCH(QSize, size);
        QFETCH(double, fontSize);
        const QImage photo = TestImages::noise(size.width(), size.height());
        auto p = params(encode(photo, "png"), 0xFF102030, 0.7);
        p.text = QStringLiteral("Àccès ÿ only / 仅供");
        p.fontSize = fontSize;
        QCOMPARE(stampWatermark(p), stampedDrawingEveryRow(photo, p));
    }

    // A 1,080-byte run-length BMP of 3,999,999 x 1 pixels: its diagonal holds about
    // 40,000 rows of 20,000 copies each, of which the rows crossing its one line of
    // pixels are drawn, and only their copies.
    void aHairlinePhotoDrawsTheRowsCrossingIt()
    {
        const QByteArray bmp = runLengthBmp(3'999'999, 1);
        QVERIFY(bmp.size() < 1100);
        const QImage stamped = stampWatermark(params(bmp));
        QCOMPARE(stamped.size(), QSize(3'999'999, 1));
        const QString counts = m_debugLines.filter(QStringLiteral("rows: ")).value(0);
        const QRegularExpression pattern(QStringLiteral("rows: (\\d+) of (\\d+), copies: (\\d+)"));
        const QRegularExpressionMatch match = pattern.match(counts);
        QVERIFY2(match.hasMatch(), qPrintable(counts));
        QVERIFY2(match.captured(1).toLongLong() <= 2, qPrintable(counts));
        QVERIFY2(match.captured(2).toLongLong() > 30'000, qPrintable(counts));
        // Each copy covers some 200 pixels of the line.
        QVERIFY2(match.captured(3).toLongLong() <= 2 * 3'999'999 / 100, qPrintable(counts));
    }

    // Text too small for the photo would mean millions of copies: refused, saying why,
    // before anything is drawn.
    void refusesAbsurdCopyCounts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<QString>("reason");
        QTest::newRow("millions of copies on a square")
            << runLengthBmp(4'000, 4'000) << kMinFontSize << QStringLiteral("copies would be drawn");
        QTest::newRow("millions of copies in one row of a hairline")
            << runLengthBmp(3'999'999, 1) << kMinFontSize << QStringLiteral("a row would hold");
    }
    void refusesAbsurdCopyCounts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, fontSize);
        QFETCH(QString, reason);
        auto p = params(bytes);
        p.text = QStringLiteral(".");
        p.fontSize = fontSize;
        p.textGap = 0;
        p.rowGap = 0;
        try {
            stampWatermark(p);
            QFAIL("stamped");
        } catch (const WatermarkError &error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("larger font size")), qPrintable(error.message()));
        }
    }

    // Stamping looks between rows for a request to stop: the work of a photo the user
    // removed ends there, with WorkCancelled rather than a result or a damage report.
    void stopsBetweenRowsWhenCancelled()
    {
        std::stop_source stop;
        // The rows are counted, then drawn: the request arrives in between.
        const int subscription = Logger::subscribe([&stop](const LogRecord &record) {
            if (record.message && record.message->startsWith(QLatin1String("rows: ")))
                stop.request_stop();
        });
        const auto unsubscribe = qScopeGuard([subscription] { Logger::unsubscribe(subscription); });
        const CancellationScope scope(stop.get_token());
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, stampWatermark(params(encode(filled(400, 300, Qt::white), "png"))));
        QVERIFY(stop.stop_requested());
        QCOMPARE(MemoryBudget::global().available(), MemoryBudget::global().capacity());
    }

    void sidewaysPhotoComesOutUpright()
    {
        QFile file(QStringLiteral(QUILLMAR_TEST_DATA "/engine/rotated_exif6.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto p = params(file.readAll(), 0xFF000000, kMinOpacity);
        p.name = QStringLiteral("card.jpg");
        const auto result = addWatermarkV2(p);
        QVERIFY(result);
        const QImage out = decodePng(result->bytes);
        QCOMPARE(out.size(), QSize(20, 40));
        QVERIFY(qRed(out.pixel(10, 5)) > 200 && qBlue(out.pixel(10, 5)) < 60);
        QVERIFY(qBlue(out.pixel(10, 35)) > 200 && qRed(out.pixel(10, 35)) < 60);
        QVERIFY(result->name.endsWith(QLatin1String(".jpg")));
    }

    // Stamped to fit a bound, a photo is what its full-size stamp is once shrunk to that
    // bound: decoded small (libjpeg's reduced decoding for a JPEG), with the full-size
    // rows drawn at the same scale. Shrinking the two ways leaves the ratio between 31.7
    // and 35 dB on these pictures; rows one pixel of the small picture off bring it to
    // 28.5-29.9.
    void fittedStampIsTheFullStampShrunk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("upright");
        const QImage landscape = photoLike(2400, 1600);
        const QImage portrait = photoLike(1500, 2250);
        const QImage strip = photoLike(600, 2600);
        QTest::newRow("landscape jpeg") << encode(landscape, "JPG") << QSize(2400, 1600);
        QTest::newRow("portrait png") << encode(portrait, "PNG") << QSize(1500, 2250);
        QTest::newRow("strip webp") << encode(strip, "WEBP") << QSize(600, 2600);
        QTest::newRow("jpeg turned by exif 6")
            << TestImages::withOrientation(encode(landscape, "JPG"), 6) << QSize(1600, 2400);
        QTest::newRow("jpeg turned by exif 8")
            << TestImages::withOrientation(encode(portrait, "JPG"), 8) << QSize(2250, 1500);
    }
    void fittedStampIsTheFullStampShrunk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, upright);
        auto p = params(bytes, 0xFFE53935, 0.8);
        p.text = QStringLiteral("Only for the lease of flat 4");
        p.fontSize = 48;
        const QImage full = stampWatermark(p);
        QCOMPARE(full.size(), upright);
        for (const QSize bound : { QSize(1920, 1920), QSize(1000, 1000), QSize(480, 480), QSize(3000, 3000) }) {
            const QImage fitted = stampWatermark(p, bound);
            const QImage expected = fitWithin(full, bound);
            QCOMPARE(fitted.size(), expected.size());
            const double ratio = psnr(expected, fitted);
            QVERIFY2(ratio > 30, qPrintable(QStringLiteral("%1 dB at %2").arg(ratio).arg(bound.width())));
        }
    }

    // A photo's colour space survives stamping: a Display P3 photo (made by
    // tests/data/engine/make_display_p3_jpeg.py) decodes again as Display P3, an sRGB one
    // as sRGB, and an untagged one stays untagged.
    void keepsColorSpace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColorSpace>("colorSpace");
        QFile p3(QStringLiteral(QUILLMAR_TEST_DATA "/engine/display_p3.jpg"));
        QVERIFY(p3.open(QIODevice::ReadOnly));
        QImage srgb = filled(40, 30, Qt::darkCyan);
        srgb.setColorSpace(QColorSpace::SRgb);
        QTest::newRow("Display P3 JPEG") << p3.readAll() << QColorSpace(QColorSpace::DisplayP3);
        QTest::newRow("sRGB PNG") << encode(srgb, "png") << QColorSpace(QColorSpace::SRgb);
        QTest::newRow("untagged JPEG") << encode(filled(40, 30, Qt::darkCyan), "jpeg") << QColorSpace();
    }
    void keepsColorSpace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QColorSpace, colorSpace);
        const auto result = addWatermarkV2(params(bytes, 0xFFFF0000, 0.5));
        QVERIFY(result);
        const QImage out = decodePng(result->bytes);
        QVERIFY(!out.isNull());
        QCOMPARE(out.colorSpace().isValid(), colorSpace.isValid());
        if (colorSpace.isValid())
            QCOMPARE(out.colorSpace(), colorSpace);
    }

    // JPEG and WebP results carry the photo's colour profile and nothing else: a
    // photo's comment and EXIF block stay behind.
    void lossyFormatsKeepOnlyTheColorProfile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArrayList>("absent");
        QTest::newRow("JPEG") << int(OutputFormat::Kind::Jpeg)
                              << QByteArrayList { QByteArray("\xFF\xFE", 2), "Exif", "secret" };
        QTest::newRow("WebP") << int(OutputFormat::Kind::WebP) << QByteArrayList { "EXIF", "XMP ", "secret" };
    }
    void lossyFormatsKeepOnlyTheColorProfile()
    {
        QFETCH(int, kind);
        QFETCH(QByteArrayList, absent);
        QFile p3(QStringLiteral(QUILLMAR_TEST_DATA "/engine/display_p3.jpg"));
        QVERIFY(p3.open(QIODevice::ReadOnly));
        QImage source = QImage::fromData(p3.readAll());
        source.setText(QStringLiteral("Description"), QStringLiteral("secret"));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        QVERIFY(writer.write(source));
        QVERIFY(buffer.data().contains("secret")); // the source does carry a comment

        auto p = params(buffer.data(), 0xFFFF0000, 0.5);
        p.name = QStringLiteral("card.png");
        const auto result = encodeStamped(stampWatermark(p), p.name, { OutputFormat::Kind(kind), 80 });
        QVERIFY(result);
        for (const QByteArray &marker : absent)
            QVERIFY2(!result->bytes.contains(marker), marker.constData());
        const QImage out = QImage::fromData(result->bytes);
        QCOMPARE(out.size(), QSize(48, 32));
        QCOMPARE(out.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<std::optional<double>>("fontSize");
        QTest::addColumn<std::optional<double>>("textGap");
        const QByteArray png = encode(filled(50, 50, Qt::white), "png");
        QTest::newRow("not an image") << QByteArray("hello, world") << 1.0 << std::optional<double>()
                                      << std::optional<double>();
        QTest::newRow("opacity above 1") << png << 1.5 << std::optional<double>() << std::optional<double>();
        QTest::newRow("opacity NaN") << png << qQNaN() << std::optional<double>() << std::optional<double>();
        QTest::newRow("font size 0") << png << 1.0 << std::optional<double>(0.0) << std::optional<double>();
        QTest::newRow("negative gap") << png << 1.0 << std::optional<double>() << std::optional<double>(-1.0);
    }
    void refusesBadInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, opacity);
        QFETCH(std::optional<double>, fontSize);
        QFETCH(std::optional<double>, textGap);
        auto p = params(bytes, 0xFF000000, opacity);
        p.fontSize = fontSize;
        p.textGap = textGap;
        QVERIFY_THROWS_EXCEPTION(WatermarkError, addWatermarkV2(p));
    }

    void outputName_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "passport.jpg"
                               << "passport_2026-12-15_09-05-07.jpg";
        QTest::newRow("several dots") << "a.b.jpg"
                                      << "a.b_2026-12-15_09-05-07.jpg";
        QTest::newRow("no dot") << "scan"
                                << "scan_2026-12-15_09-05-07";
        QTest::newRow("leading dot only") << ".hidden"
                                          << ".hidden_2026-12-15_09-05-07";
        QTest::newRow("trailing dot") << "card."
                                      << "card_2026-12-15_09-05-07.";
        QTest::newRow("chinese") << QString::fromUtf8("身份证.PNG")
                                 << QString::fromUtf8("身份证_2026-12-15_09-05-07.PNG");
    }
    void outputName()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        const QDateTime time(QDate(2026, 12, 15), QTime(9, 5, 7));
        QCOMPARE(::outputName(source, time), expected);
    }

    // A .jpg source keeps its extension in the name while the bytes are PNG.
    void jpegSourceKeepsExtension()
    {
        auto p = params(encode(filled(40, 30, Qt::white), "jpeg"));
        p.name = QStringLiteral("id.card.jpg");
        const QDateTime before = QDateTime::currentDateTime();
        const auto result = addWatermarkV2(p);
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(result);
        QVERIFY(result->bytes.startsWith("\x89PNG"));
        QVERIFY(result->name == ::outputName(p.name, before) || result->name == ::outputName(p.name, after));
    }
};

QTEST_MAIN(TestWatermarkRenderer)
#include "tst_watermark_renderer.moc"
