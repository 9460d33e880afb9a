// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "test_harness.h"
#include "ui/home/home_page_state.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/loading_overlay.h"
#include "ui/theme/app_theme.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>
#include <QScreen>

// The home screen as a desktop user meets it, read back from the drawn window. The
// executable runs once per scale factor (QT_SCALE_FACTOR is set by the test registration),
// since a scale factor holds for a whole process.
class TestDesktopScreen : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiHarness> m_ui;
    QTemporaryDir m_dir;

    HomePageState *state() const { return m_ui->homeState(); }
    QQuickItem *item(const QString &name) const { return m_ui->find(name); }
    QQuickItem *tilePart(int index, const QString &name) const
    {
        return UiHarness::findIn(item(QStringLiteral("imageTile%1").arg(index)), name);
    }

    void setPhotos(int count, const QSize &size)
    {
        m_ui->setPhotos(UiHarness::writePhotos(m_dir.path(), count, size,
            QStringLiteral("%1x%2-").arg(size.width()).arg(size.height()) + QStringLiteral("%1.png")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void resize(const QSize &size)
    {
        m_ui->window()->resize(size);
        QTRY_COMPARE(m_ui->window()->size(), size);
        QTRY_COMPARE(item(QStringLiteral("homePage"))->width(), qreal(size.width()));
    }

    void showTheme(bool dark)
    {
        SettingsController::instance().switchThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, theme.windowBackground);
    }

    // A rectangle in scene (logical) coordinates.
    static QRectF sceneRect(QQuickItem *target)
    {
        return target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    }

    // Every control a click could be meant for, inside the page.
    static void collectControls(QQuickItem *node, QList<QQuickItem *> &found)
    {
        if (!node->isVisible() || !node->isEnabled())
            return;
        const QString name = node->objectName();
        if (node->inherits("QQuickControl") || name.startsWith(QLatin1String("imageTile"))
            || name == QLatin1String("addTile") || name == QLatin1String("opacityValue"))
            found << node;
        const auto children = node->childItems();
        for (QQuickItem *child : children)
            collectControls(child, found);
    }

    // The window's grab is in device pixels, whether or not it says so.
    qreal scale() const { return m_ui->window()->devicePixelRatio(); }
    // The pixel of the window's grab under a logical point.
    QColor pixelAt(const QImage &shot, const QPointF &logical) const
    {
        return shot.pixelColor((logical * scale()).toPoint());
    }
    static bool near(const QColor &a, const QColor &b, int tolerance = 24)
    {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
            <= tolerance;
    }
    static int lightness(const QColor &colour) { return colour.red() + colour.green() + colour.blue(); }

    void wheelAt(const QPointF &point, int notches)
    {
        for (int notch = 0; notch < std::abs(notches); ++notch) {
            QWheelEvent wheel(point, m_ui->window()->mapToGlobal(point), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QTest::lastMouseTimestamp += 40;
            wheel.setTimestamp(ulong(QTest::lastMouseTimestamp));
            QGuiApplication::sendEvent(m_ui->window(), &wheel);
            QTest::qWait(40);
        }
    }

    void settlePage()
    {
        QQuickItem *scroller = item(QStringLiteral("homeScroller"));
        QMetaObject::invokeMethod(scroller, "cancelFlick");
        QTRY_VERIFY(!scroller->property("moving").toBool());
    }

    enum class Moment { Settled, AsItIs };
    // Settled: once every transition has ended, so that two runs give the same picture. As
    // it is: for a passing state, such as a page still loading.
    void saveShot(const QString &name, Moment moment = Moment::Settled)
    {
        const QString directory = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (directory.isEmpty())
            return;
        if (moment == Moment::Settled)
            m_ui->waitUntilStill();
        m_ui->grab().save(
            QStringLiteral("%1/%2-x%3.png").arg(directory, name, QString::number(m_ui->window()->devicePixelRatio())));
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        showTheme(false);
    }

    void init()
    {
        m_ui->closeAllRoutes();
        LoadingOverlay::instance().dismiss();
        UiHarness::forgetLastClick();
        resize(QSize(420, 860));
    }

    void cleanupTestCase() { showTheme(false); }

    // The floating settings button lies over no control at any scroll position, so that a
    // click on what shows as Save (or a tile, or the slider) never opens the settings.
    void settingsButtonNeverCoversAControl_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("photos");
        for (const QSize window :
            { QSize(420, 860), QSize(390, 844), QSize(360, 640), QSize(800, 600), QSize(1920, 1080) }) {
            for (const int photos : { 0, 4, 9 })
                QTest::addRow("%dx%d, %d photos", window.width(), window.height(), photos) << window << photos;
        }
    }
    void settingsButtonNeverCoversAControl()
    {
        QFETCH(QSize, window);
        QFETCH(int, photos);
        resize(window);
        setPhotos(photos, QSize(200, 150));
        QQuickItem *gear = item(QStringLiteral("floatingSettingsBtn"));
        QQuickItem *scroller = item(QStringLiteral("homeScroller"));
        QVERIFY(gear->isVisible());
        // Drawn above the page.
        QVERIFY(gear->z() > scroller->z());
        const QRectF gearRect = sceneRect(gear);
        QVERIFY(QRectF(QPointF(), QSizeF(window)).contains(gearRect));
        const QRectF viewport = sceneRect(scroller);
        const qreal end = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        for (qreal y = 0;; y = std::min(end, y + scroller->height() / 3)) {
            scroller->setProperty("contentY", y);
            QList<QQuickItem *> controls;
            collectControls(scroller, controls);
            QVERIFY(controls.size() >= 6);
            for (QQuickItem *control : std::as_const(controls)) {
                const QRectF shown = sceneRect(control).intersected(viewport);
                QVERIFY2(shown.isEmpty() || !shown.intersects(gearRect),
                    qPrintable(QStringLiteral("%1 under the settings button at scroll %2")
                                   .arg(control->objectName().isEmpty()
                                           ? QString::fromLatin1(control->metaObject()->className())
                                           : control->objectName())
                                   .arg(y)));
            }
            if (y >= end)
                break;
        }
        // At the page's end Save and the version are in full view.
        QVERIFY(viewport.contains(sceneRect(item(QStringLiteral("saveBtn")))));
        // And a click in the middle of the button reaches it.
        UiHarness::clickItem(gear);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
        if (photos == 9 && window == QSize(420, 860))
            saveShot(QStringLiteral("home-nine-photos-end"));
    }

    // Each tile shows its photo to the tile's edges at every scale factor, also after the
    // window grew, and not only its top-left part.
    void thumbnailsAreDrawnToTheTileEdges_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("first size") << QSize(420, 860);
        QTest::newRow("after growing") << QSize(1000, 860);
    }
    void thumbnailsAreDrawnToTheTileEdges()
    {
        QFETCH(QSize, window);
        // Larger than any tile, of one colour each.
        const QList<FileWrapper> files = UiHarness::writePhotos(m_dir.path(), 3, QSize(900, 700));
        m_ui->setPhotos(files);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        item(QStringLiteral("homeScroller"))->setProperty("contentY", 0);
        for (int index = 0; index < 3; ++index)
            QTRY_VERIFY(tilePart(index, QStringLiteral("thumbnailPartA"))->property("status").toInt() == 1);
        resize(window);
        const int tile = HomePageState::tileSizeFor(window.width());
        QTRY_COMPARE(item(QStringLiteral("imageTile0"))->width(), qreal(tile));
        m_ui->waitUntilStill();
        QTRY_VERIFY([&] {
            const QImage shot = m_ui->grab();
            for (int index = 0; index < 3; ++index) {
                QQuickItem *target = item(QStringLiteral("imageTile%1").arg(index));
                const QColor expected = QColor::fromHsv(index * 40 % 360, 200, 210);
                // The far corners and edges; the top right holds the remove badge.
                for (const QPointF at :
                    { QPointF(3, 3), QPointF(tile - 3, tile - 3), QPointF(3, tile - 3), QPointF(tile / 2.0, tile - 3),
                        QPointF(tile - 3, tile / 2.0), QPointF(tile / 2.0, tile / 2.0) }) {
                    if (!near(pixelAt(shot, target->mapToScene(at)), expected))
                        return false;
                }
            }
            return true;
        }());
        saveShot(QStringLiteral("thumbnails-%1").arg(window.width()));
        resize(QSize(420, 860));
    }

    // The message box is opaque: what lies beneath it never shows through, and in the dark
    // theme it stands out from the black page.
    void overlayMessageHidesWhatIsBeneath_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void overlayMessageHidesWhatIsBeneath()
    {
        QFETCH(bool, dark);
        showTheme(dark);
        setPhotos(3, QSize(200, 150));
        QQuickItem *scroller = item(QStringLiteral("homeScroller"));
        const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
        const auto boxPixels = [&](qreal contentY) {
            scroller->setProperty("contentY", contentY);
            LoadingOverlay::instance().showError(QStringLiteral("Failed to save image(s)"));
            QQuickItem *box = nullptr;
            [&] { QTRY_VERIFY((box = item(QStringLiteral("overlayBox"))) && box->isVisible()); }();
            // Once the box is on screen: its top edge, beside the mark, is of the box's colour
            // over whatever lies beneath.
            const QPointF edge = box->mapToScene(QPointF(box->width() / 2, 6));
            [&] { QTRY_VERIFY(near(pixelAt(m_ui->grab(), edge), theme.toastBackground, 6)); }();
            m_ui->waitUntilStill();
            const QImage shot = m_ui->grab();
            const QRectF area = sceneRect(box).adjusted(2, 2, -2, -2);
            return shot.copy(QRectF(area.topLeft() * scale(), area.size() * scale()).toAlignedRect());
        };
        // The form and the slider lie under the box at one scroll position, tiles at another.
        const qreal end = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        const QImage overForm = boxPixels(0);
        if (dark)
            saveShot(QStringLiteral("message-box-dark"));
        else
            saveShot(QStringLiteral("message-box-light"));
        const QImage overOther = boxPixels(std::min<qreal>(end, 180));
        LoadingOverlay::instance().dismiss();
        QCOMPARE(overForm.size(), overOther.size());
        QVERIFY(overForm == overOther);
        // Beside the text, the box's own colour, not a blend with the page.
        const QColor inside = overForm.pixelColor(overForm.width() / 2, 4);
        QVERIFY2(near(inside, theme.toastBackground, 6), qPrintable(inside.name()));
        QCOMPARE(theme.toastBackground.alpha(), 255);
        // Far enough from the window's background to see where the box is.
        QVERIFY(std::abs(lightness(theme.toastBackground) - lightness(theme.windowBackground)) >= 120);
        showTheme(false);
    }

    // A dialog's backdrop dims the page in both themes: nothing beneath gets lighter.
    void modalBackdropDarkensThePage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void modalBackdropDarkensThePage()
    {
        QFETCH(bool, dark);
        showTheme(dark);
        setPhotos(3, QSize(200, 150));
        item(QStringLiteral("homeScroller"))->setProperty("contentY", 0);
        QTRY_VERIFY(tilePart(1, QStringLiteral("thumbnailPartA"))->property("status").toInt() == 1);
        m_ui->waitUntilStill();
        QQuickItem *tile = item(QStringLiteral("imageTile1"));
        const QPointF onTile = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
        // The page's background between the tiles and the window's edge.
        const QPointF onPage(4, tile->mapToScene(QPointF(0, tile->height() / 2)).y());
        const QImage before = m_ui->grab();
        m_ui->openSettings();
        QQuickItem *content = nullptr;
        QTRY_VERIFY((content = item(QStringLiteral("routeContent"))));
        QTRY_COMPARE(content->parentItem()->parentItem()->opacity(), 1.0);
        m_ui->waitUntilStill();
        const QImage after = m_ui->grab();
        saveShot(dark ? QStringLiteral("settings-sheet-dark") : QStringLiteral("settings-sheet-light"));
        for (const QPointF at : { onTile, onPage }) {
            const QColor was = pixelAt(before, at);
            const QColor now = pixelAt(after, at);
            QVERIFY2(now.red() <= was.red() && now.green() <= was.green() && now.blue() <= was.blue(),
                qPrintable(was.name() + QStringLiteral(" became ") + now.name()));
        }
        QVERIFY(lightness(pixelAt(after, onTile)) < lightness(pixelAt(before, onTile)) - 60);
        m_ui->closeAllRoutes();
        showTheme(false);
    }

    // The image group is one Tab stop; the arrows, Home and End move between its tiles,
    // Delete removes the photo under the keyboard and Ctrl with an arrow moves it.
    void imageGroupIsOneTabStopWithArrowKeys()
    {
        setPhotos(4, QSize(200, 150));
        QQuickWindow *window = m_ui->window();
        const auto focused = [window] {
            QQuickItem *item = window->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        item(QStringLiteral("homePage"))->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("imageTile0"));
        // The badge is a screen reader's action, not a Tab stop: the next stop is past the group.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("infoButton"));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("textInput"));
        QTest::keyClick(window, Qt::Key_Backtab);
        QTest::keyClick(window, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("imageTile0"));

        const QList<std::pair<Qt::Key, QString>> walk { { Qt::Key_Right, "imageTile1" }, { Qt::Key_Down, "addTile" },
            { Qt::Key_Right, "addTile" }, { Qt::Key_Left, "imageTile3" }, { Qt::Key_Up, "imageTile0" },
            { Qt::Key_Up, "imageTile0" }, { Qt::Key_End, "addTile" }, { Qt::Key_Home, "imageTile0" },
            { Qt::Key_Right, "imageTile1" } };
        for (const auto &[key, expected] : walk) {
            QTest::keyClick(window, key);
            QCOMPARE(focused(), expected);
        }
        // Tab leaves the group and comes back to the tile it left.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("infoButton"));
        QTest::keyClick(window, Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("imageTile1"));
        QVERIFY(UiHarness::findIn(item(QStringLiteral("imageTile1")), QStringLiteral("focusRing"))->isVisible());

        const QString second = state()->images()->images().at(1).name;
        const QString third = state()->images()->images().at(2).name;
        QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(state()->images()->images().at(2).name, second);
        QCOMPARE(focused(), QStringLiteral("imageTile2"));
        QTest::keyClick(window, Qt::Key_Delete);
        QTRY_COMPARE(state()->images()->count(), 3);
        QCOMPARE(state()->images()->images().at(1).name, third);
        for (const FileWrapper &file : state()->images()->images())
            QVERIFY(file.name != second);
        // The keyboard stays in the group, on the tile that took the removed one's place.
        QTRY_COMPARE(focused(), QStringLiteral("imageTile2"));
    }

    // A ring shows where the keyboard is, and only for keyboard users: the colour sheet
    // opened by a click shows none until a key is pressed.
    void focusRingsOnlyForTheKeyboard()
    {
        setPhotos(1, QSize(200, 150));
        UiHarness::clickItem(item(QStringLiteral("colorField")));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("colorSheet"));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = item(QStringLiteral("colorList"))) && list->hasActiveFocus());
        const auto ringShown = [this] {
            const QList<QQuickItem *> rings = m_ui->findAll(QStringLiteral("focusRing"));
            return std::any_of(rings.cbegin(), rings.cend(), [](QQuickItem *ring) { return ring->isVisible(); });
        };
        QVERIFY(!ringShown());
        QTest::keyClick(m_ui->window(), Qt::Key_Down);
        QTRY_VERIFY(ringShown());
        QTest::keyClick(m_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));

        // The slider shows its keyboard focus with a halo and a ring set apart from the thumb.
        QQuickItem *slider = item(QStringLiteral("opacitySlider"));
        slider->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(UiHarness::findIn(slider, QStringLiteral("opacityFocusHalo"))->isVisible());
    }

    // Once the page scrolls under the wheel, the rest of the gesture scrolls the page even
    // over tiles whose photo could scroll; after a rest the tile takes the wheel again.
    void wheelLatchesOntoThePage()
    {
        setPhotos(9, QSize(900, 900));
        QQuickItem *scroller = item(QStringLiteral("homeScroller"));
        scroller->setProperty("contentY", 0);
        settlePage();
        QTest::qWait(400);
        QQuickItem *note = item(QStringLiteral("appDescription"));
        QVERIFY(note);
        wheelAt(note->mapToScene(QPointF(note->width() / 2, 2)), -1);
        QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
        // Over a tile's photo, within the gesture: the page goes on, the photo stays.
        QQuickItem *tile = item(QStringLiteral("imageTile7"));
        QObject *view = tilePart(7, QStringLiteral("naturalSizeView"));
        const qreal pageBefore = scroller->property("contentY").toReal();
        wheelAt(tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)), -3);
        QCOMPARE(view->property("contentY").toReal(), 0.0);
        QTRY_VERIFY(scroller->property("contentY").toReal() > pageBefore);

        // After the wheel rested, the photo under the pointer takes it.
        settlePage();
        QTest::qWait(400);
        QQuickItem *first = item(QStringLiteral("imageTile0"));
        scroller->setProperty("contentY", 0);
        wheelAt(first->mapToScene(QPointF(first->width() / 2, first->height() / 2)), -1);
        QCOMPARE(tilePart(0, QStringLiteral("naturalSizeView"))->property("contentY").toReal(), 60.0);
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
    }

    void screenshotOfTheTranslatedSettingsSheet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << QStringLiteral("zh");
        QTest::newRow("Italian") << QStringLiteral("it");
    }
    void screenshotOfTheTranslatedSettingsSheet()
    {
        QFETCH(QString, language);
        if (qEnvironmentVariableIsEmpty("QUILLMAR_SCREENSHOT_DIR"))
            QSKIP("screenshots are taken on request");
        LocaleSettings::instance().setLocaleRaw(language);
        m_ui->openSettings();
        QQuickItem *content = nullptr;
        QTRY_VERIFY((content = item(QStringLiteral("routeContent"))));
        QTRY_COMPARE(content->parentItem()->parentItem()->opacity(), 1.0);
        m_ui->waitUntilStill();
        saveShot(QStringLiteral("settings-sheet-") + language);
        m_ui->closeAllRoutes();
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
    }

    // A gallery page shows a busy sign while its picture decodes, and the error mark with
    // the reason when it cannot be decoded.
    void galleryPageShowsLoadingAndFailure()
    {
        const FileWrapper large
            = UiHarness::writePhoto(m_dir.filePath(QStringLiteral("large.png")), Qt::darkCyan, QSize(4000, 3000));
        const FileWrapper broken { m_dir.filePath(QStringLiteral("broken.png")), QByteArray("not a picture at all"),
            QStringLiteral("broken.png") };
        m_ui->setPhotos({ large, broken });
        // The photo that cannot be read says why on its tile at once, before any Preview or Save.
        QTRY_VERIFY(!item(QStringLiteral("imageTile1"))->property("errorText").toString().isEmpty());

        state()->openImage(0);
        QQuickItem *image = nullptr;
        QTRY_VERIFY((image = item(QStringLiteral("galleryImage"))));
        // The photos as picked are only looked at: nothing to copy or send yet.
        QVERIFY(!item(QStringLiteral("galleryCopy"))->isVisible());
        QVERIFY(!item(QStringLiteral("gallerySend"))->isVisible());
        bool sawLoading = false;
        bool shot = false;
        QElapsedTimer clock;
        clock.start();
        while (image->property("status").toInt() != 1 && clock.elapsed() < 20000) {
            if (image->property("status").toInt() == 2) {
                sawLoading = true;
                QVERIFY(item(QStringLiteral("galleryPageBusy"))->isVisible());
                if (!shot && item(QStringLiteral("routeContent"))->parentItem()->parentItem()->opacity() == 1.0) {
                    saveShot(QStringLiteral("gallery-loading"), Moment::AsItIs);
                    shot = true;
                }
            }
            QTest::qWait(5);
        }
        QVERIFY(sawLoading);
        QTRY_VERIFY(!item(QStringLiteral("galleryPageSign"))->isVisible());
        m_ui->closeAllRoutes();

        state()->openImage(1);
        // The gallery also makes the first photo's page, which loads fine: the second page's parts.
        const auto visibleOne = [this](const QString &name) -> QQuickItem * {
            const QList<QQuickItem *> found = m_ui->findAll(name);
            const auto shown
                = std::find_if(found.cbegin(), found.cend(), [](QQuickItem *one) { return one->isVisible(); });
            return shown == found.cend() ? nullptr : *shown;
        };
        QQuickItem *reason = nullptr;
        QTRY_VERIFY((reason = visibleOne(QStringLiteral("galleryPageReason"))));
        QVERIFY(visibleOne(QStringLiteral("galleryPageError")));
        QCOMPARE(
            reason->property("text").toString(), item(QStringLiteral("imageTile1"))->property("errorText").toString());
        QTRY_COMPARE(item(QStringLiteral("routeContent"))->parentItem()->parentItem()->opacity(), 1.0);
        m_ui->waitUntilStill();
        saveShot(QStringLiteral("gallery-failed"));
        m_ui->closeAllRoutes();
    }

    // A preview's gallery offers Copy and Send beside Close; Ctrl+C copies the shown photo,
    // stamped at the photo's own size (the default), to the clipboard.
    void previewGalleryCopiesTheShownPhoto()
    {
        m_ui->setPhotos(
            { UiHarness::writePhoto(m_dir.filePath(QStringLiteral("one.png")), Qt::darkCyan, QSize(900, 600)),
                UiHarness::writePhoto(m_dir.filePath(QStringLiteral("two.png")), Qt::darkGray, QSize(500, 700)) });
        state()->textField()->didChange(QStringLiteral("COPY"));
        state()->preview();
        QQuickItem *image = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((image = item(QStringLiteral("galleryImage"))), 20000);
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QTRY_VERIFY(!LoadingOverlay::instance().visible());
        QVERIFY(item(QStringLiteral("galleryCopy"))->isVisible());
        QVERIFY(item(QStringLiteral("gallerySend"))->isVisible());
        QTRY_COMPARE(item(QStringLiteral("routeContent"))->parentItem()->parentItem()->opacity(), 1.0);
        m_ui->waitUntilStill();
        saveShot(QStringLiteral("gallery-preview-actions"));

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        QTRY_COMPARE(item(QStringLiteral("galleryPages"))->property("currentIndex").toInt(), 1);
        QTest::keySequence(m_ui->window(), QKeySequence::Copy);
        const auto copiedSize = [] {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            return data ? QImage::fromData(data->data(QStringLiteral("image/png"))).size() : QSize();
        };
        QTRY_COMPARE_WITH_TIMEOUT(copiedSize(), QSize(500, 700), 20000);
        QTRY_COMPARE(LoadingOverlay::instance().message(), QStringLiteral("Copied"));
        LoadingOverlay::instance().dismiss();
        m_ui->closeAllRoutes();
    }
};

QTEST_MAIN(TestDesktopScreen)
#include "tst_desktop_screen.moc"
