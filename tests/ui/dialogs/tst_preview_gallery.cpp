// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_renderer.h"
#include "test_harness.h"
#include "ui/dialogs/gallery_actions.h"
#include "ui/dialogs/stamped_detail_provider.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/shell/app_navigator.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>

// The gallery on the real QML: zooming keeps the pointed-at part of the picture under the
// pointer, the keyboard pages, and a preview zoomed past its pixels shows the saved details.
class TestPreviewGallery : public QObject {
    Q_OBJECT

private:
    // One window for all the tests; init() and cleanup() bring it back to no open routes.
    std::unique_ptr<UiHarness> m_ui;
    std::unique_ptr<GalleryActions> m_actions; // a preview's, while its gallery is open
    QTemporaryDir m_dir;

    // The file is named after the size and the fill is fixed, so asking twice for one size gives
    // the same file with the same content.
    QUrl picture(const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    // Looked up afresh on each call, because the current item changes with the page. A pointer
    // taken before a page change still means the old page.
    QQuickItem *currentPage() const
    {
        QQuickItem *pages = m_ui->find(QStringLiteral("galleryPages"));
        return pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *currentImage() const { return UiHarness::findIn(currentPage(), QStringLiteral("galleryImage")); }

    // Opens the gallery on pictures of the given sizes and waits for the first one.
    void open(const QList<QSize> &sizes)
    {
        QList<QUrl> sources;
        for (const QSize &size : sizes)
            sources << picture(size);
        // The checks after this also wait for the layout: pictureAt() divides by a scale made from
        // the item's width, which must no longer be zero.
        m_ui->openGallery(sources, 0);
        QTRY_VERIFY(currentImage());
        QTRY_COMPARE(currentImage()->property("status").toInt(), 1); // Image.Ready
        QTRY_VERIFY(currentImage()->width() > 0);
    }

    // The picture's own pixel under a window point.
    QPointF pictureAt(const QPointF &windowPoint) const
    {
        QQuickItem *image = currentImage();
        // Item units per picture pixel. If a picture 300 pixels wide is shown 420 wide, the scale
        // is 1.4, and a point 210 units into the item lies on pixel 150.
        const double scale = image->width() / image->property("implicitWidth").toDouble();
        return image->mapFromScene(windowPoint) / scale;
    }

    // Along each axis where the zoomed picture is larger than the page, the picture's
    // pixel under the pointer stays under it; along an axis where it is smaller, it is centred.
    void checkZoomKept(const QPointF &point, const QPointF &before)
    {
        // `before` must come from pictureAt() at the same point before the zoom. Both centres are
        // mapped to the scene, so item and page can be compared directly.
        QQuickItem *page = currentPage();
        QQuickItem *image = currentImage();
        const QPointF after = pictureAt(point);
        const QPointF centre = image->mapToScene(QPointF(image->width() / 2, image->height() / 2));
        const QPointF pageCentre = page->mapToScene(QPointF(page->width() / 2, page->height() / 2));
        // The tolerance is in picture pixels. It leaves room for the double click being sent at
        // whole window coordinates while before and after are measured at the unrounded point.
        if (image->width() > page->width())
            QVERIFY2(qAbs(after.x() - before.x()) < 1.5,
                qPrintable(QStringLiteral("x %1 -> %2").arg(before.x()).arg(after.x())));
        else
            QVERIFY(qAbs(centre.x() - pageCentre.x()) < 1.0);
        if (image->height() > page->height())
            QVERIFY2(qAbs(after.y() - before.y()) < 1.5,
                qPrintable(QStringLiteral("y %1 -> %2").arg(before.y()).arg(after.y())));
        else
            QVERIFY(qAbs(centre.y() - pageCentre.y()) < 1.0);
    }

    // A photo with detail finer than its preview shows: stripes one pixel wide under a
    // gradient, so that a part one pixel off differs.
    static QByteArray detailedPhoto(const QSize &size, int orientation)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Along a row the stripe value runs 0, 40, 80, 0 and so on, so neighbouring pixels
                // differ by at least 40. That is what lets a comparison tell a part from the same
                // part moved one pixel sideways.
                const int stripe = ((x + 2 * y) % 3) * 40;
                image.setPixel(
                    x, y, qRgb((x * 255 / size.width() + stripe) % 256, (y * 255 / size.height()) % 256, stripe));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 95);
        // Orientation 1 means the pixels are stored upright, so the JPEG needs no EXIF block.
        if (orientation == 1)
            return bytes;
        // An EXIF block with only the orientation, placed after the start-of-image marker.
        QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 18);
        // The orientation is a two-byte number with the high byte first; the values used here fit
        // in the low byte.
        tiff += char(0);
        tiff += char(orientation);
        tiff += QByteArray(6, '\0');
        // The length is passed explicitly because the text contains zero bytes, at which a plain C
        // string would end.
        const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
        // A JPEG segment's length counts its own two bytes but not the marker. The payload is 6 +
        // 26 = 32 bytes, so the length is 34, written high byte first.
        const int length = int(payload.size()) + 2;
        QByteArray segment("\xFF\xE1", 2);
        segment += char(length >> 8);
        segment += char(length & 0xFF);
        // The first two bytes are the start-of-image marker, which must stay in front; the rest of
        // the JPEG follows the new segment unchanged.
        return bytes.left(2) + segment + payload + bytes.mid(2);
    }

    // Likeness of two pictures in decibels, higher meaning closer. Different sizes give 0, so they
    // fail a minimum instead of being read out of bounds. Identical pictures give 99, since the
    // formula would divide by zero. If all channels are one step off, the mean square is 1 and the
    // result about 48.13, just over the 48 the detail test asks for.
    static double psnr(const QImage &a, const QImage &b)
    {
        const QImage x = a.convertToFormat(QImage::Format_RGB32);
        const QImage y = b.convertToFormat(QImage::Format_RGB32);
        if (x.size() != y.size())
            return 0;
        double squares = 0;
        for (int row = 0; row < x.height(); ++row) {
            for (int column = 0; column < x.width(); ++column) {
                const QRgb p = x.pixel(column, row);
                const QRgb q = y.pixel(column, row);
                for (const int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q) })
                    squares += double(d) * d;
            }
        }
        const double mse = squares / (3.0 * x.width() * x.height());
        return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    }

    // Opens the gallery on the preview of `photos` stamped for an output of `longEdge`, with
    // its actions, as the preview job does; `saved` gets the results Save would write.
    void openPreview(const QList<QByteArray> &photos, int longEdge, QList<QImage> &saved)
    {
        // The gallery's actions ask this service for the output format, so it must name the same
        // long edge as the params below; otherwise details and saved results would differ in size.
        JobServices services;
        services.outputFormat = [longEdge] {
            OutputFormat format;
            format.longEdge = longEdge;
            return format;
        };
        m_actions = std::make_unique<GalleryActions>(services);
        StampStyle style;
        style.text = QStringLiteral("Only for ID check");
        style.color = 0xFFC01020;
        style.opacity = 0.6;
        QList<FileWrapper> files;
        QList<QImage> previews;
        for (const QByteArray &bytes : photos) {
            files << FileWrapper { QStringLiteral("/photos/a.jpg"), bytes, QStringLiteral("a.jpg") };
            WatermarkParams params;
            // Assigns just the StampStyle part of the params; the photo's bytes and the long edge
            // are set separately.
            static_cast<StampStyle &>(params) = style;
            params.bytes = bytes;
            params.longEdge = longEdge;
            saved << stampWatermark(params);
            // Same photo and style as the saved result, but stamped for a 640 x 640 box. This
            // coarser picture is what the page shows before zooming.
            previews << stampWatermark(params, QSize(640, 640));
        }
        // The photos go in the same order as the pages below, because a detail is found by set and
        // index.
        m_actions->showSet(files, style);
        const QList<QUrl> pages = StampedImageProvider::open(int(previews.size()));
        for (int index = 0; index < pages.size(); ++index)
            StampedImageProvider::fill(pages[index], previews[index]);
        // The gallery gets a plain pointer while m_actions keeps ownership, so cleanup() closes
        // the route before it releases the actions.
        m_ui->openGallery(pages, 0, m_actions.get());
        QTRY_VERIFY(currentImage());
        QTRY_COMPARE(currentImage()->property("status").toInt(), 1); // Image.Ready
    }

    // Zooms the shown page about `fraction` of its picture until one preview pixel spans
    // several screen pixels, and waits for the details over it.
    void zoomUntilDetailed(const QPointF &fraction, QQuickItem *&detail)
    {
        // The detail item comes back through a reference because the QVERIFY macros return without
        // a value and so need a void function. A failure in here leaves just this helper, hence
        // the currentTestFailed() checks in its callers.
        QQuickItem *page = currentPage();
        QQuickItem *image = currentImage();
        detail = UiHarness::findIn(page, QStringLiteral("galleryDetail"));
        QVERIFY(detail);
        // At the fitted size the preview has to be enough by itself.
        QVERIFY(!detail->isVisible());
        // Zoom 1.0 is the fitted picture, so dividing by fitScale turns a wanted scale into a
        // zoom: with a fitScale of 0.6, 3 / 0.6 asks for zoom 5. The point is given in the page's
        // own coordinates.
        QMetaObject::invokeMethod(page, "zoomAt", Q_ARG(QVariant, 3.0 / page->property("fitScale").toDouble()),
            Q_ARG(QVariant, QVariant::fromValue(page->mapFromScene(windowPointOf(fraction)))));
        QVERIFY(image->width() > image->property("implicitWidth").toDouble());
        // Status 1 is Image.Ready. The detail arrives some time after the zoom, so the wait is
        // longer than the usual one.
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible() && detail->property("status").toInt() == 1, 15000);
    }

    // The part of the saved result a detail URL names: "image://stampeddetail/s/i/x,y,w,h".
    static QRect regionOf(const QUrl &source)
    {
        // The last part of the path holds the region: ".../0/120,80,300,200" gives a 300 x 200
        // rectangle at 120,80. Anything but four numbers gives a null rectangle, which then fails
        // the comparison with the expected part.
        const QStringList numbers = source.path().section(QLatin1Char('/'), -1).split(QLatin1Char(','));
        return numbers.size() == 4
            ? QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt())
            : QRect();
    }

    QPointF windowPointOf(const QPointF &fraction) const
    {
        // The fraction is of the picture as shown now, so the same fraction names another window
        // point after a zoom.
        QQuickItem *image = currentImage();
        return image->mapToScene(QPointF(image->width() * fraction.x(), image->height() * fraction.y()));
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        // A portrait window: a zoomed wide or tall picture can outgrow the page along one axis and
        // still be smaller along the other, which are the two cases of checkZoomKept().
        m_ui->window()->resize(420, 860);
        m_ui->show();
    }
    void init()
    {
        m_ui->closeAllRoutes();
        // Keeps a click of an earlier row from being taken together with the first one of this
        // row.
        UiHarness::forgetLastClick();
    }

    void zoomKeepsThePointedPartUnderThePointer_data()
    {
        QTest::addColumn<bool>("doubleClick"); // else Ctrl+wheel
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QPointF>("fraction"); // of the fitted picture
        QTest::newRow("double click, square, centre") << true << QSize(300, 300) << QPointF(0.5, 0.5);
        QTest::newRow("double click, square, off centre") << true << QSize(300, 300) << QPointF(0.4, 0.6);
        QTest::newRow("double click, wide, right of centre") << true << QSize(600, 300) << QPointF(0.8, 0.3);
        QTest::newRow("double click, tall, lower left") << true << QSize(300, 600) << QPointF(0.3, 0.7);
        QTest::newRow("Ctrl+wheel, square, centre") << false << QSize(300, 300) << QPointF(0.5, 0.5);
        QTest::newRow("Ctrl+wheel, tall, lower left") << false << QSize(300, 600) << QPointF(0.3, 0.7);
    }
    void zoomKeepsThePointedPartUnderThePointer()
    {
        QFETCH(bool, doubleClick);
        QFETCH(QSize, pictureSize);
        QFETCH(QPointF, fraction);
        open({ pictureSize });
        // The fitted width, the point and the picture pixel under it are all taken before the
        // zoom; afterwards they could no longer be found out.
        const double fittedWidth = currentImage()->width();
        const QPointF point = windowPointOf(fraction);
        const QPointF before = pictureAt(point);

        if (doubleClick) {
            QTest::mouseDClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
            QTRY_VERIFY(currentImage()->width() > fittedWidth * 2);
        } else {
            // Four notches of 120, Qt's unit for one step of a common mouse wheel. With Ctrl held
            // they must zoom the picture instead of turning the page.
            for (int notch = 0; notch < 4; ++notch) {
                QWheelEvent wheel(point, m_ui->window()->mapToGlobal(point), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
                QGuiApplication::sendEvent(m_ui->window(), &wheel);
            }
            QTRY_VERIFY(currentImage()->width() > fittedWidth * 1.5);
        }
        checkZoomKept(point, before);

        // A double click on a zoomed page fits the picture again.
        UiHarness::forgetLastClick();
        QTest::mouseDClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
        // The width has to return to the fitted value, not merely become smaller.
        QTRY_COMPARE(currentImage()->width(), fittedWidth);
    }

    void cleanup()
    {
        // The order matters: the open gallery still points at the actions, so its route goes
        // first.
        m_ui->closeAllRoutes();
        m_actions.reset();
    }

    void zoomedPreviewShowsTheSavedDetails_data()
    {
        QTest::addColumn<QSize>("storedSize");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("longEdge");
        QTest::addColumn<QPointF>("fraction"); // of the fitted picture, zoomed about
        // A long edge of 0 keeps the photo's own size. The third row stores its pixels lying on
        // their side with orientation 6, so the regions must be counted in the turned picture,
        // 1000 x 1500, and not in the stored one.
        QTest::newRow("landscape, own size") << QSize(1800, 1200) << 1 << 0 << QPointF(0.3, 0.6);
        QTest::newRow("landscape, long edge 1400") << QSize(1800, 1200) << 1 << 1400 << QPointF(0.7, 0.4);
        QTest::newRow("exif turned, own size") << QSize(1500, 1000) << 6 << 0 << QPointF(0.5, 0.5);
    }
    void zoomedPreviewShowsTheSavedDetails()
    {
        QFETCH(QSize, storedSize);
        QFETCH(int, orientation);
        QFETCH(int, longEdge);
        QFETCH(QPointF, fraction);

        QList<QImage> saved;
        openPreview({ detailedPhoto(storedSize, orientation) }, longEdge, saved);
        QQuickItem *page = currentPage();
        QQuickItem *image = currentImage();
        QQuickItem *detail = nullptr;
        zoomUntilDetailed(fraction, detail);
        // The checks inside the helper end the helper alone. Going on after a failure could use a
        // detail pointer that is still null.
        if (QTest::currentTestFailed())
            return;

        // It is the visible part, widened to whole pixels of the saved result.
        const double scaleX = saved[0].width() / image->width();
        // Saved pixels per item unit, taken after the zoom because the item grows with it. A
        // result 1200 pixels high over an item 1280 high gives 0.9375.
        const double scaleY = saved[0].height() / image->height();
        // The page's rectangle in picture coordinates, cut to the picture, since the page can
        // reach beyond its edges.
        const QRectF visible = image->mapRectFromItem(page, QRectF(0, 0, page->width(), page->height()))
                                   .intersected(QRectF(0, 0, image->width(), image->height()));
        // QRect takes its second corner as the last pixel inside, hence the -1. A visible span
        // from 100.4 to 250.2 starts at pixel 100 and ends at 251 - 1 = 250, which is 151 pixels
        // wide.
        const QRect expected(QPoint(int(std::floor(visible.left() * scaleX)), int(std::floor(visible.top() * scaleY))),
            QPoint(int(std::ceil(visible.right() * scaleX)) - 1, int(std::ceil(visible.bottom() * scaleY)) - 1));
        const QUrl source = detail->property("source").toUrl();
        QCOMPARE(regionOf(source), expected);
        // It lies exactly over that part of the preview.
        const QRectF placed = image->mapRectFromItem(detail, QRectF(0, 0, detail->width(), detail->height()));
        // Compared in saved pixels: a detail shifted by even a small part of a pixel would make
        // the picture jump when it appears.
        QVERIFY2(qAbs(placed.left() * scaleX - expected.left()) < 0.01
                && qAbs(placed.top() * scaleY - expected.top()) < 0.01
                && qAbs(placed.width() * scaleX - expected.width()) < 0.01
                && qAbs(placed.height() * scaleY - expected.height()) < 0.01,
            qPrintable(QStringLiteral("placed at %1,%2 %3x%4 in the picture item")
                           .arg(placed.left())
                           .arg(placed.top())
                           .arg(placed.width())
                           .arg(placed.height())));
        // Its pixels are the saved result's there (glyph edges may round one step apart),
        // and not those one pixel over.
        auto *provider = dynamic_cast<QQuickImageProvider *>(m_ui->startup().engine()->imageProvider(source.host()));
        // The URL's host is the name the provider is registered under, and the cast gives null if
        // there is no image provider of that name.
        QVERIFY(provider);
        QSize size;
        // The id is the path without its leading slash, the form in which the engine hands it to a
        // provider.
        const QImage shown = provider->requestImage(source.path().mid(1), &size, QSize());
        QCOMPARE(shown.size(), expected.size());
        // One step of difference in all channels still passes, at about 48.13.
        QVERIFY(psnr(shown, saved[0].copy(expected)) >= 48.0);
        // The counter-check: a part one pixel to the side must fall below the same limit, or the
        // check above would prove nothing about position. At the left edge it moves right, so that
        // the copy does not start outside the picture.
        QVERIFY(psnr(shown, saved[0].copy(expected.translated(expected.left() > 0 ? -1 : 1, 0))) < 48.0);

        // Back to the fitted picture, the detail is dropped.
        QMetaObject::invokeMethod(page, "zoomAt", Q_ARG(QVariant, 1.0),
            Q_ARG(QVariant, QVariant::fromValue(QPointF(page->width() / 2, page->height() / 2))));
        // No waiting here: the detail must be gone as soon as zoomAt returns, or it would lie at
        // the wrong scale over the fitted picture.
        QVERIFY(!detail->isVisible());
        QVERIFY(detail->property("source").toUrl().isEmpty());
    }

    void anotherPageDropsTheDetails()
    {
        QList<QImage> saved;
        const QByteArray photo = detailedPhoto(QSize(1200, 900), 1);
        // The same photo twice, so the second page differs from the first in its index alone.
        openPreview({ photo, photo }, 0, saved);
        QQuickItem *first = currentPage();
        QQuickItem *detail = nullptr;
        zoomUntilDetailed(QPointF(0.5, 0.5), detail);
        if (QTest::currentTestFailed())
            return;

        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_VERIFY(currentPage() != first);
        // `detail` still belongs to the first page, so these checks are about the page that was
        // left.
        QVERIFY(!detail->isVisible());
        QVERIFY(detail->property("source").toUrl().isEmpty());
    }

    void detailsComeOnlyFromTheShownSet_data()
    {
        QTest::addColumn<QString>("id"); // {shown}: the shown set, {earlier}: the one before it
        QTest::addColumn<QSize>("expected"); // 0 x 0: no picture
        QTest::newRow("shown set") << QStringLiteral("{shown}/0/10,20,30,40") << QSize(30, 40);
        // The photo is 300 x 200. A region of 30 x 40 at 290,190 reaches past both edges, and 10 x
        // 10 of it is left.
        QTest::newRow("clipped to the photo") << QStringLiteral("{shown}/0/290,190,30,40") << QSize(10, 10);
        // Publishing a new set ends the one before it, so a late request from an earlier gallery
        // gets no picture.
        QTest::newRow("earlier set") << QStringLiteral("{earlier}/0/10,20,30,40") << QSize(0, 0);
        QTest::newRow("no such photo") << QStringLiteral("{shown}/1/10,20,30,40") << QSize(0, 0);
        QTest::newRow("negative index") << QStringLiteral("{shown}/-1/10,20,30,40") << QSize(0, 0);
        QTest::newRow("outside the photo") << QStringLiteral("{shown}/0/400,0,30,40") << QSize(0, 0);
        QTest::newRow("empty region") << QStringLiteral("{shown}/0/10,20,0,40") << QSize(0, 0);
        QTest::newRow("three numbers") << QStringLiteral("{shown}/0/10,20,30") << QSize(0, 0);
        QTest::newRow("not a number") << QStringLiteral("{shown}/0/10,x,30,40") << QSize(0, 0);
        QTest::newRow("extra part") << QStringLiteral("{shown}/0/10,20,30,40/1") << QSize(0, 0);
    }
    void detailsComeOnlyFromTheShownSet()
    {
        QFETCH(QString, id);
        QFETCH(QSize, expected);
        StampStyle style;
        style.text = QStringLiteral("Only for ID check");
        const QByteArray photo = detailedPhoto(QSize(300, 200), 1);
        // Both sets have the same photo and style, so a picture returned for the earlier id could
        // not be told apart by its content; the empty size is what shows the refusal.
        const int earlier = StampedDetailProvider::publish({ photo }, style, 0);
        const int shown = StampedDetailProvider::publish({ photo }, style, 0);
        QCOMPARE(StampedDetailProvider::resultSize(shown, 0), QSize(300, 200));

        StampedDetailProvider provider;
        // Starts as -1 x -1, so the last check also shows that the provider reports 0 x 0 itself
        // when it has no picture.
        QSize size;
        // The set numbers are known only after publishing, so the rows carry placeholders that are
        // filled in here.
        id.replace(QLatin1String("{shown}"), QString::number(shown));
        id.replace(QLatin1String("{earlier}"), QString::number(earlier));
        const QImage image = provider.requestImage(id, &size, QSize());
        QCOMPARE(image.size(), expected);
        QCOMPARE(size, expected);
    }

    void arrowAndPageKeysChangePages()
    {
        open({ QSize(100, 100), QSize(120, 100), QSize(140, 100) });
        QQuickItem *pages = m_ui->find(QStringLiteral("galleryPages"));
        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);
        QTest::keyClick(m_ui->window(), Qt::Key_PageDown);
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 2);
        // If this key wrapped round to the first page, the Left that follows could not end on
        // index 1.
        QTest::keyClick(m_ui->window(), Qt::Key_Right); // the last page stays
        QTest::keyClick(m_ui->window(), Qt::Key_Left);
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);
        QTest::keyClick(m_ui->window(), Qt::Key_PageUp);
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 0);
        // The keys the gallery does not use still reach the route: Escape closes it.
        QTest::keyClick(m_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }

    // A preview's gallery opens before every photo is stamped: a page whose picture is
    // not made yet shows its busy sign and its picture as soon as it is made; a page whose
    // photo could not be stamped shows the error mark with the reason.
    void pagesNotStampedYetShowTheirPictureWhenItIsMade()
    {
        // Reserves three pages of which just the first has its picture when the gallery opens.
        const QList<QUrl> pages = StampedImageProvider::open(3);
        QImage first(QSize(300, 200), QImage::Format_RGB32);
        first.fill(Qt::darkCyan);
        StampedImageProvider::fill(pages[0], first);
        m_ui->openGallery(pages, 0);
        QTRY_VERIFY(currentImage());
        QTRY_COMPARE(currentImage()->property("status").toInt(), 1); // Image.Ready

        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_COMPARE(m_ui->find(QStringLiteral("galleryPages"))->property("currentIndex").toInt(), 1);
        QTRY_VERIFY(currentImage());
        // Gives a wrong early result time to show up. The checks after it do not retry, because
        // the page must still be loading, not merely pass through that state.
        QTest::qWait(200);
        QCOMPARE(currentImage()->property("status").toInt(), 2); // Image.Loading, waiting for its picture
        QVERIFY(UiHarness::findIn(currentPage(), QStringLiteral("galleryPageBusy"))->isVisible());
        QImage second(QSize(200, 300), QImage::Format_RGB32);
        second.fill(Qt::darkMagenta);
        StampedImageProvider::fill(pages[1], second);
        QTRY_COMPARE(currentImage()->property("status").toInt(), 1);
        // 200 is the width of the second picture; the first is 300 wide, so a page showing the
        // wrong one would be noticed.
        QCOMPARE(currentImage()->property("implicitWidth").toInt(), 200);

        // The failure is reported before the page is visited, so the reason has to be kept until
        // the page asks for it.
        StampedImageProvider::fill(pages[2], QImage(), QStringLiteral("cut.jpg: the photo is damaged"));
        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_COMPARE(m_ui->find(QStringLiteral("galleryPages"))->property("currentIndex").toInt(), 2);
        QQuickItem *reason = nullptr;
        QTRY_VERIFY(
            (reason = UiHarness::findIn(currentPage(), QStringLiteral("galleryPageReason"))) && reason->isVisible());
        QCOMPARE(reason->property("text").toString(), QStringLiteral("cut.jpg: the photo is damaged"));
        // Closed here rather than left to cleanup(), because the end of the run is itself checked
        // next.
        m_ui->closeAllRoutes();
        // The gallery closed: its run is over.
        QTRY_VERIFY(!StampedImageProvider::isOpen(pages[0]));
    }
};

QTEST_MAIN(TestPreviewGallery)
#include "tst_preview_gallery.moc"
