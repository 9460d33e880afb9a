// SPDX-License-Identifier: MIT
#include "test_harness.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/shell/app_navigator.h"

#include <QGuiApplication>
#include <QImage>

// The gallery on the real QML: zooming keeps the pointed-at part of the picture under the
// pointer, and the keyboard pages.
class TestPreviewGallery : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiHarness> m_ui;
    QTemporaryDir m_dir;

    QUrl picture(const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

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
        m_ui->openGallery(sources, 0);
        QTRY_VERIFY(currentImage());
        QTRY_COMPARE(currentImage()->property("status").toInt(), 1); // Image.Ready
        QTRY_VERIFY(currentImage()->width() > 0);
    }

    // The picture's own pixel under a window point.
    QPointF pictureAt(const QPointF &windowPoint) const
    {
        QQuickItem *image = currentImage();
        const double scale = image->width() / image->property("implicitWidth").toDouble();
        return image->mapFromScene(windowPoint) / scale;
    }

    // Along each axis where the zoomed picture is larger than the page, the picture's
    // pixel under the pointer stays under it; along an axis where it is smaller, it is centred.
    void checkZoomKept(const QPointF &point, const QPointF &before)
    {
        QQuickItem *page = currentPage();
        QQuickItem *image = currentImage();
        const QPointF after = pictureAt(point);
        const QPointF centre = image->mapToScene(QPointF(image->width() / 2, image->height() / 2));
        const QPointF pageCentre = page->mapToScene(QPointF(page->width() / 2, page->height() / 2));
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

    QPointF windowPointOf(const QPointF &fraction) const
    {
        QQuickItem *image = currentImage();
        return image->mapToScene(QPointF(image->width() * fraction.x(), image->height() * fraction.y()));
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->window()->resize(420, 860);
        m_ui->show();
    }
    void init()
    {
        m_ui->closeAllRoutes();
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
        const double fittedWidth = currentImage()->width();
        const QPointF point = windowPointOf(fraction);
        const QPointF before = pictureAt(point);

        if (doubleClick) {
            QTest::mouseDClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
            QTRY_VERIFY(currentImage()->width() > fittedWidth * 2);
        } else {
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
        QTRY_COMPARE(currentImage()->width(), fittedWidth);
    }

    void arrowAndPageKeysChangePages()
    {
        open({ QSize(100, 100), QSize(120, 100), QSize(140, 100) });
        QQuickItem *pages = m_ui->find(QStringLiteral("galleryPages"));
        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 1);
        QTest::keyClick(m_ui->window(), Qt::Key_PageDown);
        QTRY_COMPARE(pages->property("currentIndex").toInt(), 2);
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
        QTest::qWait(200);
        QCOMPARE(currentImage()->property("status").toInt(), 2); // Image.Loading, waiting for its picture
        QVERIFY(UiHarness::findIn(currentPage(), QStringLiteral("galleryPageBusy"))->isVisible());
        QImage second(QSize(200, 300), QImage::Format_RGB32);
        second.fill(Qt::darkMagenta);
        StampedImageProvider::fill(pages[1], second);
        QTRY_COMPARE(currentImage()->property("status").toInt(), 1);
        QCOMPARE(currentImage()->property("implicitWidth").toInt(), 200);

        StampedImageProvider::fill(pages[2], QImage(), QStringLiteral("cut.jpg: the photo is damaged"));
        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_COMPARE(m_ui->find(QStringLiteral("galleryPages"))->property("currentIndex").toInt(), 2);
        QQuickItem *reason = nullptr;
        QTRY_VERIFY(
            (reason = UiHarness::findIn(currentPage(), QStringLiteral("galleryPageReason"))) && reason->isVisible());
        QCOMPARE(reason->property("text").toString(), QStringLiteral("cut.jpg: the photo is damaged"));
        m_ui->closeAllRoutes();
        // The gallery closed: its run is over.
        QTRY_VERIFY(!StampedImageProvider::isOpen(pages[0]));
    }
};

QTEST_MAIN(TestPreviewGallery)
#include "tst_preview_gallery.moc"
