// SPDX-License-Identifier: MIT
#include "test_harness.h"
#include "ui/home/home_page_state.h"
#include "ui/shell/app_navigator.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>

// The image group on the real QML: tiles, add tile, remove badge, gallery and dragging.
class TestImageGroup : public QObject {
    Q_OBJECT

private:
    // Shared by all tests here. Window size and photos carry over, so each test sets its own
    // photos and puts a changed window size back.
    std::unique_ptr<UiHarness> m_ui;
    // Holds the photos the tests write and is deleted with this object. File names repeat between
    // tests, so a later photo replaces an earlier one of the same name.
    QTemporaryDir m_dir;

    HomePageState *state() const { return m_ui->homeState(); }
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }

    FileWrapper photo(const QString &name, const QColor &colour, const QSize &size = QSize(300, 200))
    {
        return UiHarness::writePhoto(m_dir.filePath(name), colour, size);
    }
    // Takes the bytes as they are on disk, without decoding, so damaged files and formats Qt
    // cannot read reach the app untouched. A file that cannot be opened gives empty content.
    static FileWrapper fileAt(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return FileWrapper { path, file.readAll(), QFileInfo(path).fileName() };
    }
    // Replaces the whole list and returns once the tiles stand at their final places, so callers
    // can compute click positions straight away.
    void setFiles(const QList<FileWrapper> &files)
    {
        m_ui->setPhotos(files);
        // Tiles of the previous list are deleted later; let them go before looking up tiles.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitForLayout();
    }
    // Parts have the same name in each tile, so the search is limited to the one tile.
    QQuickItem *tilePart(int index, const QString &name) const
    {
        return UiHarness::findIn(item(QStringLiteral("imageTile%1").arg(index)), name);
    }
    // The sign gives the direction: negative notches send an angle of -120, which moves the
    // content down the page. One standard wheel notch is 120. Zero notches send nothing.
    void wheelAt(const QPoint &point, int notches)
    {
        for (int notch = 0; notch < std::abs(notches); ++notch) {
            QWheelEvent wheel(point, m_ui->window()->mapToGlobal(point), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Flickable measures the wheel's speed against the times of earlier pointer
            // events, which QTest's clicks stamp from their own clock.
            QTest::lastMouseTimestamp += 40;
            wheel.setTimestamp(ulong(QTest::lastMouseTimestamp));
            QGuiApplication::sendEvent(m_ui->window(), &wheel);
            // Waits as long as the timestamp was moved on, so the event times and the real time
            // between notches agree.
            QTest::qWait(40);
        }
    }

    // Names count from zero, so three images are "0.png", "1.png" and "2.png"; the expected orders
    // below are written in these names.
    void setImages(int count)
    {
        setFiles(UiHarness::writePhotos(m_dir.path(), count, QSize(300, 200), QStringLiteral("%1.png")));
    }

    // The grid places its tiles on its next layout pass; until then a new tile and the add
    // tile may share a place, and a tap would reach the wrong one.
    void waitForLayout()
    {
        const int count = state()->images()->count();
        if (count == 0)
            return; // a lone add tile is centred instead
        // The add tile, while there is room for more photos, takes the place after the last one.
        const int places = count + (state()->canAdd() ? 1 : 0);
        const int size = HomePageState::tileSizeFor(m_ui->window()->width());
        for (int index = 0; index < places; ++index) {
            const QString name = index < count ? QStringLiteral("imageTile%1").arg(index) : QStringLiteral("addTile");
            QTRY_VERIFY(item(name));
            // Three columns, with 8 pixels between them and 4 between rows. At a tile size of 113,
            // index 4 is in column 1 of row 1, at (121, 117).
            QTRY_COMPARE(item(name)->position(), QPointF((index % 3) * (size + 8), (index / 3) * (size + 4)));
        }
    }

    // Reads the order from the list itself and not from the tiles, so the drag tests check what is
    // really stored.
    QStringList order() const
    {
        QStringList names;
        for (const FileWrapper &image : state()->images()->images())
            names << image.name;
        return names;
    }

    // Scene coordinates are the window's own, which is what the mouse functions of Qt Test expect.
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        // The width the tests are written for; a test that changes it sets it back at its end.
        m_ui->window()->resize(376, 860);
        m_ui->show();
    }
    void init()
    {
        // A closing popup keeps blocking input until its exit transition has run, and a tap
        // right after the previous test's tap on the same tile would make a double click.
        m_ui->closeAllRoutes();
        UiHarness::forgetLastClick();
    }

    void tileSizeFollowsTheWindowWidth()
    {
        // With three columns, 60 more pixels of window give each tile 20 more: 113 at a width of
        // 376, 133 at 436.
        QCOMPARE(HomePageState::tileSizeFor(376), 113);
        setImages(1);
        QTRY_COMPARE(item(QStringLiteral("imageTile0"))->width(), 113.0);
        m_ui->window()->resize(436, 860);
        QTRY_COMPARE(item(QStringLiteral("imageTile0"))->width(), 133.0);
        m_ui->window()->resize(376, 860);
        QTRY_COMPARE(item(QStringLiteral("imageTile0"))->width(), 113.0);
    }

    void emptyGroupShowsOnlyTheCentredAddTile()
    {
        setImages(0);
        QQuickItem *add = item(QStringLiteral("addTile"));
        QVERIFY(add->isVisible());
        // setImages(0) returns without waiting for a layout, so the position is polled. Two pixels
        // of tolerance allow for rounding when the tile is centred.
        QTRY_VERIFY(qAbs(add->mapToScene(QPointF(add->width() / 2, 0)).x() - m_ui->window()->width() / 2.0) < 2);
    }

    // Nine is the limit: eight photos leave the add tile in the ninth place, and the ninth photo
    // takes it. Removing the first one brings the tile back and makes "1.png" the first photo.
    void nineImagesHideTheAddTileAndRemovingOneBringsItBack()
    {
        setImages(8);
        QVERIFY(item(QStringLiteral("addTile"))->isVisible());
        state()->images()->append({ photo(QStringLiteral("8.png"), Qt::red) });
        QTRY_VERIFY(!item(QStringLiteral("addTile"))->isVisible());
        // The tiles have to be in place before the badge is clicked, or the tap could land on
        // something else.
        waitForLayout();
        QQuickItem *badge = UiHarness::findIn(item(QStringLiteral("imageTile0")), QStringLiteral("removeBadge"));
        UiHarness::clickItem(badge);
        QTRY_COMPARE(state()->images()->count(), 8);
        QVERIFY(item(QStringLiteral("addTile"))->isVisible());
        // The badge took the tap: no gallery opened.
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(order().first(), QStringLiteral("1.png"));
    }

    void tappingAThumbnailOpensTheGalleryOnIt()
    {
        setImages(3);
        QTRY_VERIFY(item(QStringLiteral("imageTile2")));
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, centreOf(item(QStringLiteral("imageTile2"))));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
        QTRY_VERIFY(item(QStringLiteral("galleryPages")));
        // The gallery counts from zero like the tiles, so the third thumbnail opens page 2 of 3.
        QCOMPARE(item(QStringLiteral("galleryPages"))->property("currentIndex").toInt(), 2);
        QCOMPARE(item(QStringLiteral("galleryPages"))->property("count").toInt(), 3);
        UiHarness::clickItem(item(QStringLiteral("galleryClose")));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(order(), (QStringList { "0.png", "1.png", "2.png" }));
    }

    // A drop swaps the two photos and leaves the others where they are. Dragging 0 onto 3 gives 3,
    // 1, 2, 0, 4; taking it out and inserting it there would give 1, 2, 3, 0, 4.
    void longPressPicksUpAndDropExchanges()
    {
        setImages(5);
        QTRY_VERIFY(item(QStringLiteral("imageTile3")));
        const QPoint from = centreOf(item(QStringLiteral("imageTile0")));
        const QPoint to = centreOf(item(QStringLiteral("imageTile3")));
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from);
        // The button stays down while this polls, which gives the long press the time it needs
        // without a fixed wait. Moving earlier would not test picking up by holding.
        QTRY_VERIFY(item(QStringLiteral("dragProxy"))->isVisible());
        QCOMPARE(item(QStringLiteral("imageTile0"))->opacity(), 0.2);
        QTest::mouseMove(m_ui->window(), (from + to) / 2);
        QTest::mouseMove(m_ui->window(), to);
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(order(), (QStringList { "3.png", "1.png", "2.png", "0.png", "4.png" }));
        // A long press never opens the gallery.
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QVERIFY(!item(QStringLiteral("dragProxy"))->isVisible());
    }

    // The add tile holds no photo to swap with, so a drop there must leave the order alone.
    void droppingOnTheAddTileChangesNothing()
    {
        setImages(2);
        QTRY_VERIFY(item(QStringLiteral("imageTile1")));
        const QPoint from = centreOf(item(QStringLiteral("imageTile0")));
        const QPoint to = centreOf(item(QStringLiteral("addTile")));
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from);
        QTRY_VERIFY(item(QStringLiteral("dragProxy"))->isVisible());
        QTest::mouseMove(m_ui->window(), to);
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(order(), (QStringList { "0.png", "1.png" }));
    }

    void aShortTapNeverStartsADrag()
    {
        setImages(2);
        QTRY_VERIFY(item(QStringLiteral("imageTile1")));
        const QPoint from = centreOf(item(QStringLiteral("imageTile0")));
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from);
        // Long enough to be a real press, but short of the long press that picks a tile up. The
        // release then counts as a tap and opens the gallery.
        QTest::qWait(100);
        QVERIFY(!item(QStringLiteral("dragProxy"))->isVisible());
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, from);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
        QCOMPARE(order(), (QStringList { "0.png", "1.png" }));
    }

    void unreadableFileShowsTheErrorIconAndStaysUsable()
    {
        // Starts from an empty list, so the tile looked up below belongs to the missing file and
        // not to a photo from the test before.
        setImages(0);
        setFiles(
            { FileWrapper { m_dir.filePath(QStringLiteral("gone.png")), QByteArray(), QStringLiteral("gone.png") } });
        QTRY_VERIFY(
            UiHarness::findIn(item(QStringLiteral("imageTile0")), QStringLiteral("thumbnailError"))->isVisible());
        waitForLayout();
        // The error mark must not block the tile: a tap still opens the gallery.
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, centreOf(item(QStringLiteral("imageTile0"))));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
    }

    // JPEG with an EXIF orientation, and the formats Qt has no reader for, through the engine's loader.
    void sidewaysStoredPhotoShowsUpright_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("JPEG") << "rotated_exif6.jpg";
        QTest::newRow("HEIC") << "sideways_rot90.heic";
        QTest::newRow("AVIF") << "sideways_rot90.avif";
    }
    void sidewaysStoredPhotoShowsUpright()
    {
        QFETCH(QString, file);
        setFiles({ fileAt(QStringLiteral(QUILLMAR_TEST_DATA "/engine/") + file) });
        QQuickItem *tile = item(QStringLiteral("imageTile0"));
        // The size after turning, 20 wide and 40 high. A photo shown as it is stored would report
        // 40 by 20.
        QCOMPARE(tile->property("naturalSize").toSize(), QSize(20, 40));
        // In Qt Quick's Image a status of 1 is Ready. Grabbing the window before that would catch
        // a tile without its picture.
        QTRY_VERIFY(tilePart(0, QStringLiteral("thumbnailPartA"))->property("status").toInt() == 1);
        m_ui->waitUntilStill();
        // At one pixel per pixel from the tile's top left: red on top, blue below.
        const QImage shot = m_ui->grab();
        // The grabbed image is in device pixels while the tile's position is in logical ones, so
        // the origin is scaled by the ratio.
        const QPoint origin = tile->mapToScene(QPointF(0, 0)).toPoint() * shot.devicePixelRatio();
        const QRgb top = shot.pixel(origin + QPoint(10, 5));
        const QRgb bottom = shot.pixel(origin + QPoint(10, 35));
        // Limits instead of exact colours, because lossy formats shift them slightly.
        QVERIFY2(qRed(top) > 200 && qBlue(top) < 60, qPrintable(QColor(top).name()));
        QVERIFY2(qBlue(bottom) > 200 && qRed(bottom) < 60, qPrintable(QColor(bottom).name()));
    }

    void damagedPhotoShowsTheErrorMarkWithItsReason()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        const QString cut = m_dir.filePath(QStringLiteral("cut.jpg"));
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Keeps the first third of the bytes, so the file starts as a JPEG and breaks off before
        // its end.
        file.write(jpeg.left(jpeg.size() / 3));
        // Closing writes out what is still buffered; fileAt() reads the same path next and has to
        // see all of it.
        file.close();
        // The whole photo beside the cut one shows that the mark and its reason stay with the tile
        // they belong to.
        setFiles({ photo(QStringLiteral("whole.png"), Qt::blue), fileAt(cut) });
        QTRY_VERIFY(tilePart(1, QStringLiteral("thumbnailError"))->isVisible());
        QTRY_VERIFY(!item(QStringLiteral("imageTile1"))->property("errorText").toString().isEmpty());
        QVERIFY(!tilePart(0, QStringLiteral("thumbnailError"))->isVisible());
        QCOMPARE(item(QStringLiteral("imageTile0"))->property("errorText").toString(), QString());
    }

    void wheelScrollsTheThumbnailToItsEdgeThenThePage()
    {
        // 624 pixels wider than usual, so each of the three columns gains 208: 113 + 208 = 321.
        // Nine photos then make three rows, 3 * 321 + 2 * 4 = 971 pixels, more than the window's
        // height of 700, so the page has something to scroll.
        m_ui->window()->resize(1000, 700);
        QList<FileWrapper> files;
        // 321-pixel tiles: the first photo is taller than its tile, the others fit.
        files << photo(QStringLiteral("tall.png"), Qt::darkRed, QSize(300, 500));
        for (int i = 1; i < 9; ++i)
            files << photo(QStringLiteral("small%1.png").arg(i), Qt::darkBlue, QSize(200, 200));
        setFiles(files);
        QQuickItem *scroller = item(QStringLiteral("homeScroller"));
        QQuickItem *tall = item(QStringLiteral("imageTile0"));
        QObject *view = tilePart(0, QStringLiteral("naturalSizeView"));
        QVERIFY(view);
        // The page has to be at its top before the tile's position is worked out, as scrolling
        // moves the tile under the pointer.
        scroller->setProperty("contentY", 0);
        const QPoint overTall = tall->mapToScene(QPointF(tall->width() / 2, tall->height() / 2)).toPoint();

        wheelAt(overTall, -1);
        // One notch moves the view by 60 pixels. Three would make 180, which stops at 179, the end
        // of the photo.
        QCOMPARE(view->property("contentY").toDouble(), 60.0);
        QCOMPARE(scroller->property("contentY").toDouble(), 0.0);
        // 500 - 321 = 179 pixels to scroll: the third notch reaches the edge, the next one
        // moves the page.
        wheelAt(overTall, -2);
        QCOMPARE(view->property("contentY").toDouble(), 179.0);
        QCOMPARE(scroller->property("contentY").toDouble(), 0.0);
        wheelAt(overTall, -1);
        QTRY_VERIFY(scroller->property("contentY").toDouble() > 0);
        QCOMPARE(view->property("contentY").toDouble(), 179.0);

        // A photo that fits its tile never takes the wheel.
        QMetaObject::invokeMethod(scroller, "cancelFlick");
        QTRY_VERIFY(!scroller->property("moving").toBool());
        scroller->setProperty("contentY", 0);
        QQuickItem *small = item(QStringLiteral("imageTile4"));
        wheelAt(small->mapToScene(QPointF(small->width() / 2, small->height() / 2)).toPoint(), -1);
        QTRY_VERIFY(scroller->property("contentY").toDouble() > 0);
        // Back to the width on which the other tests' tile positions are based.
        m_ui->window()->resize(376, 860);
    }

    void screenshotWithImages()
    {
        const QString directory = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        // Skipped rather than passed, so the report shows that no pictures were taken.
        if (directory.isEmpty())
            QSKIP("screenshots are taken on request");
        setImages(5);
        m_ui->waitUntilStill();
        m_ui->grab().save(directory + QStringLiteral("/image-group.png"));
        state()->openImage(1);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
        m_ui->waitUntilStill();
        m_ui->grab().save(directory + QStringLiteral("/gallery.png"));
    }
};

QTEST_MAIN(TestImageGroup)
#include "tst_image_group.moc"
