// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "test_harness.h"
#include "ui/home/home_page_state.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QUrl>

// The keyboard and screen-reader side of the real QML: every Tab stop is named in the
// current language and shows a focus ring, and the form can be filled without a mouse.
class TestKeyboardAndNames : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UiHarness> m_ui;
    // The photos are written here as real files, and the folder goes away with the test object.
    QTemporaryDir m_dir;
    // The photos set last, as openScreen() needs them for the gallery.
    QList<QUrl> m_photoUrls;

    HomePageState *state() const { return m_ui->homeState(); }
    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }

    // Replaces the photos of the home screen with `count` new ones. The tests rely on the names
    // counting from zero: photo0.png, photo1.png.
    void setPhotos(int count)
    {
        const QList<FileWrapper> files = UiHarness::writePhotos(m_dir.path(), count, QSize(90, 60));
        m_photoUrls.clear();
        for (const FileWrapper &file : files)
            m_photoUrls.append(QUrl::fromLocalFile(file.path));
        m_ui->setPhotos(files);
    }

    // What a screen reader is told for the item, from its own QML context.
    static QString accessibleName(QQuickItem *item)
    {
        // An attached property such as Accessible.name is resolved through the imports of a QML
        // context, so the item's own context is passed along.
        return QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString();
    }

    // The item or one of its descendants is a visible focus ring.
    static bool showsFocusRing(QQuickItem *item)
    {
        // A lambda cannot call itself by name, so it is handed to itself as `self`.
        const auto rings = [](auto &&self, QQuickItem *node) -> bool {
            // A ring without width would draw nothing, so it does not count even when it is marked
            // visible.
            if (node->objectName() == QLatin1String("focusRing") && node->isVisible() && node->width() > 0)
                return true;
            const auto children = node->childItems();
            return std::any_of(
                children.cbegin(), children.cend(), [&](QQuickItem *child) { return self(self, child); });
        };
        return rings(rings, item);
    }

    // Presses Tab until the focus comes back round; answers the stops in order.
    QList<QQuickItem *> tabStops()
    {
        QList<QQuickItem *> stops;
        // The limit ends the walk should the focus never come back to a known stop.
        for (int press = 0; press < 60; ++press) {
            QTest::keyClick(m_ui->window(), Qt::Key_Tab);
            QQuickItem *focused = m_ui->window()->activeFocusItem();
            // Ends when nothing has the focus or a stop comes up again: A, B, C, A gives A, B, C.
            // The walk starts from whatever has the focus when it is called.
            if (!focused || stops.contains(focused))
                break;
            stops.append(focused);
        }
        return stops;
    }

    // Tab to the target; a tile of the image group (one Tab stop) is reached with the arrows.
    bool tabTo(QQuickItem *target)
    {
        QQuickItem *group = m_ui->find(QStringLiteral("imageGroup"));
        // False for the group itself, which is reached by Tab like other controls.
        const bool inGroup = group && group->isAncestorOf(target);
        for (int press = 0; press < 60; ++press) {
            // Checked before a key is pressed, so a target that already has the focus is left
            // alone.
            if (target->hasActiveFocus())
                return true;
            if (inGroup && group->hasActiveFocus()) {
                // Home goes to the first tile, so the steps to the right do not depend on which
                // tile was current. Ten steps reach as far as the eleventh tile.
                QTest::keyClick(m_ui->window(), Qt::Key_Home);
                for (int step = 0; step < 10 && !target->hasActiveFocus(); ++step)
                    QTest::keyClick(m_ui->window(), Qt::Key_Right);
                // Gives the answer here rather than tabbing on, which would leave the group.
                return target->hasActiveFocus();
            }
            QTest::keyClick(m_ui->window(), Qt::Key_Tab);
        }
        return false;
    }

    // Names an item in failure messages by its class and its object name; the quotes stay empty
    // for an item without one.
    static QString describe(QQuickItem *item)
    {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
    }

    // The dialog a screen reader meets for the route on top: the popup's own item.
    QQuickItem *topRouteDialog() const
    {
        // The last content found is taken as the one on top. Two parents up from it is the popup's
        // item, the same climb openScreen() makes to read the opacity.
        const QList<QQuickItem *> contents = m_ui->findAll(QStringLiteral("routeContent"));
        return contents.isEmpty() ? nullptr : contents.last()->parentItem()->parentItem();
    }

    // The actions the accessibility bus offers for the item, as a screen reader lists them.
    static QStringList actionNames(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        // An empty list can mean that the item has no accessible interface, that it has no action
        // interface, or that it offers no actions.
        return accessible && accessible->actionInterface() ? accessible->actionInterface()->actionNames()
                                                           : QStringList();
    }

    static void doAction(QQuickItem *item, const QString &action)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        QVERIFY(accessible && accessible->actionInterface());
        // Checked first, so that a missing action is reported by its name and not as some later
        // step that did not happen.
        QVERIFY2(actionNames(item).contains(action), qPrintable(describe(item) + QStringLiteral(" has no ") + action));
        accessible->actionInterface()->doAction(action);
    }

    // The screen names are also the route names, which lets the wait below compare them directly.
    // For "home" nothing is opened, as init() has already closed the other routes.
    void openScreen(const QString &screen)
    {
        if (screen == QLatin1String("settings"))
            m_ui->openSettings();
        else if (screen == QLatin1String("colorSheet"))
            m_ui->openColorSheet(0xFF9E9E9Eu);
        else if (screen == QLatin1String("textSheet"))
            m_ui->openTextSheet(QStringLiteral("Some words about the text"));
        else if (screen == QLatin1String("gallery"))
            m_ui->openGallery(m_photoUrls);
        else if (screen == QLatin1String("customDialog"))
            m_ui->openCustomDialog(
                QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("No"), QStringLiteral("Yes"));
        if (screen != QLatin1String("home")) {
            QTRY_COMPARE(AppNavigator::key().topRouteName(), screen);
            QQuickItem *content = nullptr;
            // The assignment sits inside the macro so that the lookup is repeated until the
            // content exists; the second pair of parentheses marks it as intended.
            QTRY_VERIFY((content = m_ui->find(QStringLiteral("routeContent"))));
            QTRY_COMPARE(content->parentItem()->parentItem()->opacity(), 1.0); // faded in
        }
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
        // The mode the tests start from. Those that switch it set it back to Light themselves, as
        // init() does not.
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
    }

    void init()
    {
        // Closed first, so that the focus set at the end is not held by a sheet from the test
        // before.
        m_ui->closeAllRoutes();
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        // Two photos, so there are the tiles imageTile0 and imageTile1, and one is left when a
        // test removes the other.
        setPhotos(2);
        state()->textField()->didChange(QStringLiteral("Only for ACME"));
        // Puts the focus in the same place before each test, from where tabStops() and tabTo()
        // start counting.
        m_ui->find(QStringLiteral("homePage"))->forceActiveFocus();
    }

    // Some tests end in Italian or Chinese, so the language is put back after the last one as
    // well.
    void cleanupTestCase() { LocaleSettings::instance().setLocaleRaw(QStringLiteral("en")); }

    void everyTabStopIsNamedAndShowsAFocusRing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("language");
        // A lower limit and not an exact count, so a screen may gain a stop without a change here.
        // The gain still has to have a name and a ring.
        QTest::addColumn<int>("leastStops");

        // Home: the image group (one stop for its tiles, the badges are the tiles' actions),
        // the info button, the text, the colour, the slider, Preview, Save, the settings button.
        for (const char *language : { "en", "it", "zh" }) {
            QTest::addRow("home, %s", language) << "home" << language << 8;
            // Close, the switch, and the three language radios (the theme radios only in manual mode).
            QTest::addRow("settings, %s", language) << "settings" << language << 5;
            QTest::addRow("colour sheet, %s", language) << "colorSheet" << language << 2;
            QTest::addRow("gallery, %s", language) << "gallery" << language << 1;
            QTest::addRow("dialog, %s", language) << "customDialog" << language << 2;
        }
    }

    void everyTabStopIsNamedAndShowsAFocusRing()
    {
        QFETCH(QString, screen);
        QFETCH(QString, language);
        QFETCH(int, leastStops);

        // Set before the screen opens; namesFollowTheLanguageLive() covers a change while the
        // items exist.
        LocaleSettings::instance().setLocaleRaw(language);
        openScreen(screen);
        // The stops are gathered before one is given the focus by force, which would disturb the
        // Tab order being walked.
        const QList<QQuickItem *> stops = tabStops();
        QVERIFY2(stops.size() >= leastStops, qPrintable(QStringLiteral("only %1 Tab stops").arg(stops.size())));
        for (QQuickItem *stop : stops) {
            QVERIFY2(
                !accessibleName(stop).trimmed().isEmpty(), qPrintable(describe(stop) + QStringLiteral(" has no name")));
            // The reason is given because the ring belongs to keyboard focus; focus without it
            // need not show one.
            stop->forceActiveFocus(Qt::TabFocusReason);
            // The text field shows its focus by its border and the cursor.
            if (stop->objectName() != QLatin1String("textInput"))
                QVERIFY2(showsFocusRing(stop), qPrintable(describe(stop) + QStringLiteral(" shows no focus ring")));
        }
    }

    // Each Tab stop offers each of its actions once, and one that is clicked offers Press.
    void everyTabStopListsItsActionsOnce_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen : { "home", "settings", "colorSheet", "gallery", "customDialog" })
            QTest::newRow(screen) << screen;
    }

    void everyTabStopListsItsActionsOnce()
    {
        QFETCH(QString, screen);
        openScreen(screen);
        const QList<QQuickItem *> stops = tabStops();
        QVERIFY(!stops.isEmpty());
        for (QQuickItem *stop : stops) {
            const QStringList actions = actionNames(stop);
            // A set drops repeated names, so it is smaller than the list when an action is offered
            // twice.
            QVERIFY2(QSet<QString>(actions.cbegin(), actions.cend()).size() == actions.size(),
                qPrintable(describe(stop) + QStringLiteral(" lists an action twice: ") + actions.join(u", ")));
            // Press is demanded of buttons, check boxes and radio buttons. Other stops, such as
            // the text field or the slider, only have to avoid repeats.
            const QAccessible::Role role = QAccessible::queryAccessibleInterface(stop)->role();
            if (role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton)
                QVERIFY2(actions.contains(QAccessibleActionInterface::pressAction()),
                    qPrintable(describe(stop) + QStringLiteral(" cannot be pressed: ") + actions.join(u", ")));
        }
    }

    void pressThroughTheBusDoesWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("objectName");
        // The route expected on top afterwards. Removing a photo opens nothing, so that row
        // expects "home".
        QTest::addColumn<QString>("opens");
        QTest::newRow("photo tile") << "imageTile1"
                                    << "gallery";
        QTest::newRow("remove badge") << "removeBadge"
                                      << "home";
        QTest::newRow("info button") << "infoButton"
                                     << "textSheet";
        QTest::newRow("colour") << "colorField"
                                << "colorSheet";
        QTest::newRow("preview") << "previewBtn"
                                 << "gallery";
        QTest::newRow("settings") << "floatingSettingsBtn"
                                  << "settings";
    }

    void pressThroughTheBusDoesWhatAClickDoes()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, opens);
        doAction(m_ui->find(objectName), QAccessibleActionInterface::pressAction());
        // For the remove badge this holds before the press as well; there the photo count below
        // shows that the press worked.
        QTRY_COMPARE(AppNavigator::key().topRouteName(), opens);
        if (objectName == QLatin1String("removeBadge")) {
            QTRY_COMPARE(state()->images()->count(), 1);
            // The badge found by name belongs to the first photo, so the second one is left.
            QCOMPARE(state()->images()->images().at(0).name, QStringLiteral("photo1.png"));
        }
    }

    // A colour of the palette sheet offers Press once, and it takes the colour as a tap does.
    void aColourIsTakenThroughTheBus()
    {
        doAction(item("colorField"), QAccessibleActionInterface::pressAction());
        QQuickItem *red = nullptr;
        // The sheet builds its rows after the press, so the row is looked up until it is there.
        QTRY_VERIFY((red = item("colorRow_Red")));
        QCOMPARE(actionNames(red).count(QAccessibleActionInterface::pressAction()), 1);
        doAction(red, QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(state()->colorField()->value().toUInt(), 0xFFF44336u);
        // init() does not reset the colour, and aColourIsChosenWithTheKeyboardAlone() counts its
        // steps from this grey. The type is spelled out so that the variant holds an unsigned
        // 32-bit value.
        state()->colorField()->didChange(QVariant::fromValue<quint32>(0xFF9E9E9E));
    }

    // The automatic theme switch is checkable and shows the theme mode, however it is
    // switched: a screen reader's Toggle or Press, Space, or a change made elsewhere.
    void theAutoModeSwitchShowsTheThemeMode()
    {
        SettingsController &settings = SettingsController::instance();
        // Set before the sheet opens, so that the switch starts out checked.
        settings.switchThemeMode(ThemeMode::System);
        openScreen(QStringLiteral("settings"));
        QQuickItem *autoMode = nullptr;
        QTRY_VERIFY((autoMode = item("autoModeSwitch")));
        // Fetched once and asked again after each change, so its state has to be a live one.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(autoMode);
        QCOMPARE(accessible->role(), QAccessible::CheckBox);
        QVERIFY(accessible->state().checkable);
        QVERIFY(accessible->state().checked);

        doAction(autoMode, QAccessibleActionInterface::toggleAction());
        // Leaving automatic mode keeps the present look, which is light here, so the mode becomes
        // Light and not Dark.
        QCOMPARE(settings.themeMode(), ThemeMode::Light);
        QVERIFY(!accessible->state().checked);
        doAction(autoMode, QAccessibleActionInterface::pressAction());
        QCOMPARE(settings.themeMode(), ThemeMode::System);
        QVERIFY(accessible->state().checked);

        autoMode->forceActiveFocus(Qt::TabFocusReason);
        // The third way to switch it. The mode is System again at this point, so Space leads to
        // Light as Toggle did.
        QTest::keyClick(m_ui->window(), Qt::Key_Space);
        QCOMPARE(settings.themeMode(), ThemeMode::Light);
        QVERIFY(!autoMode->property("checked").toBool());

        // After the toggles the switch still follows the mode when it changes elsewhere.
        settings.switchThemeMode(ThemeMode::System);
        // In QML, assigning to a bound property from script ends its binding. A switch that did so
        // on a toggle would stay unchecked here.
        QVERIFY(autoMode->property("checked").toBool());
        // Dark is a manual mode like Light, so the switch has to go off for it too.
        settings.switchThemeMode(ThemeMode::Dark);
        QVERIFY(!autoMode->property("checked").toBool());
        settings.switchThemeMode(ThemeMode::Light);
    }

    // Dialogs and sheets are announced by their title, in the language of the moment.
    void everyRouteIsNamedByItsTitle_data()
    {
        QTest::addColumn<QString>("screen");
        // The order matches the `languages` list in the test, as the two are read with the same
        // index.
        QTest::addColumn<QStringList>("names"); // en, it, zh
        QTest::newRow("settings") << "settings" << QStringList { "Settings", "Impostazioni", "设置" };
        QTest::newRow("colour sheet") << "colorSheet"
                                      << QStringList { "Select a color", "Seleziona un colore", "选择颜色" };
        QTest::newRow("text sheet") << "textSheet"
                                    << QStringList { "About the watermark text",
                                           "Informazioni sul testo della filigrana", "关于水印文字" };
        QTest::newRow("gallery") << "gallery" << QStringList { "Preview", "Anteprima", "预览" };
        // Its texts are the caller's, taken when it opened.
        QTest::newRow("message dialog") << "customDialog" << QStringList { "Title", "Title", "Title" };
    }

    void everyRouteIsNamedByItsTitle()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, names);
        openScreen(screen);
        // Taken once, before the language changes: the open dialog has to rename itself without
        // being opened again.
        QQuickItem *dialog = topRouteDialog();
        QVERIFY(dialog);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(dialog);
        QCOMPARE(accessible->role(), QAccessible::Dialog);
        const QStringList languages { "en", "it", "zh" };
        for (int i = 0; i < languages.size(); ++i) {
            LocaleSettings::instance().setLocaleRaw(languages.at(i));
            QCOMPARE(accessible->text(QAccessible::Name), names.at(i));
        }
    }

    void namesFollowTheLanguageLive_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("italian");
        QTest::addColumn<QString>("chinese");

        // Tiles are numbered from zero in their object names but from one in what is read out, so
        // imageTile1 is "Photo 2 of 2".
        QTest::newRow("photo tile") << "imageTile1"
                                    << "Photo 2 of 2: photo1.png"
                                    << "Foto 2 di 2: photo1.png"
                                    << "第 2 张照片, 共 2 张: photo1.png";
        QTest::newRow("remove badge") << "removeBadge"
                                      << "Remove photo0.png"
                                      << "Rimuovi photo0.png"
                                      << "移除 photo0.png";
        QTest::newRow("add tile") << "addTile"
                                  << "Add photos"
                                  << "Aggiungi foto"
                                  << "添加图片";
        QTest::newRow("info button") << "infoButton"
                                     << "About the watermark text"
                                     << "Informazioni sul testo della filigrana"
                                     << "关于水印文字";
        QTest::newRow("scroll bar") << "homeScrollBar"
                                    << "Scroll the page"
                                    << "Scorri la pagina"
                                    << "滚动页面";
        QTest::newRow("preview") << "previewBtn"
                                 << "Preview"
                                 << "Anteprima"
                                 << "预览";
    }

    void namesFollowTheLanguageLive()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, english);
        QFETCH(QString, italian);
        QFETCH(QString, chinese);

        // The same item is read in all three languages, so a name fixed when the item was created
        // would fail at the Italian one.
        QQuickItem *named = m_ui->find(objectName);
        QVERIFY(named);
        QCOMPARE(accessibleName(named), english);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("it"));
        QCOMPARE(accessibleName(named), italian);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("zh"));
        QCOMPARE(accessibleName(named), chinese);
    }

    void aColourIsChosenWithTheKeyboardAlone()
    {
        // The steps below are counted from this colour, so a different start would choose another
        // one.
        QCOMPARE(state()->colorField()->value().toUInt(), 0xFF9E9E9Eu); // grey
        QVERIFY(tabTo(item("colorField")));
        QTest::keyClick(m_ui->window(), Qt::Key_Space);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("colorSheet"));
        // The route can be on top before the list has the focus, and keys go to the item that has
        // it.
        QTRY_VERIFY(item("colorList") && item("colorList")->hasActiveFocus());
        // The list starts on the colour in use; two steps down from grey is red.
        QTest::keyClick(m_ui->window(), Qt::Key_Down);
        QTest::keyClick(m_ui->window(), Qt::Key_Down);
        QTest::keyClick(m_ui->window(), Qt::Key_Return);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(state()->colorField()->value().toUInt(), 0xFFF44336u);

        // Escape closes the sheet and keeps the colour.
        item("colorField")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_ui->window(), Qt::Key_Return);
        QTRY_VERIFY(item("colorList") && item("colorList")->hasActiveFocus());
        // Moves off the colour in use before Escape, so that the check below shows that moving
        // alone chooses nothing.
        QTest::keyClick(m_ui->window(), Qt::Key_Up);
        QTest::keyClick(m_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(state()->colorField()->value().toUInt(), 0xFFF44336u);
        // Back to grey for the tests that follow, since init() leaves the colour as it is.
        state()->colorField()->didChange(QVariant::fromValue<quint32>(0xFF9E9E9E));
    }

    void tilesOpenAndGoWithTheKeyboard()
    {
        // The second tile, so tabTo() has to use the arrows inside the group and not just Tab.
        QQuickItem *tile = item("imageTile1");
        QVERIFY(tabTo(tile));
        QTest::keyClick(m_ui->window(), Qt::Key_Return);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
        QTest::keyClick(m_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));

        item("imageTile0")->forceActiveFocus(Qt::TabFocusReason);
        // Delete acts on the tile that has the focus, which is photo0.png, so photo1.png is the
        // one left.
        QTest::keyClick(m_ui->window(), Qt::Key_Delete);
        QTRY_COMPARE(state()->images()->count(), 1);
        QCOMPARE(state()->images()->images().at(0).name, QStringLiteral("photo1.png"));
    }

    void sliderStepsWithTheArrows()
    {
        QQuickItem *slider = item("opacitySlider");
        // A start in the middle leaves room for steps both ways.
        state()->opacityField()->didChange(0.5);
        QVERIFY(tabTo(slider));
        QTest::keyClick(m_ui->window(), Qt::Key_Right);
        // One step is 0.1, so 0.5 becomes 0.6. Comparing rounded tenths keeps small floating-point
        // errors out: 0.6 times 10 rounds to 6.
        QTRY_COMPARE(qRound(state()->opacityField()->value().toDouble() * 10), 6);
        QTest::keyClick(m_ui->window(), Qt::Key_Left);
        QTest::keyClick(m_ui->window(), Qt::Key_Left);
        // Two steps back from 0.6 give 0.4, read as 4.
        QTRY_COMPARE(qRound(state()->opacityField()->value().toDouble() * 10), 4);
    }

    void focusRingsAreDrawnInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("objectName");
        for (const char *name : { "imageTile0", "addTile", "colorField", "saveBtn" }) {
            QTest::addRow("light, %s", name) << false << name;
            QTest::addRow("dark, %s", name) << true << name;
        }
    }

    // Read back from the drawn window: the ring is there with Tab focus and gone without.
    void focusRingsAreDrawnInBothThemes()
    {
        QFETCH(bool, dark);
        QFETCH(QString, objectName);

        SettingsController::instance().switchThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        const ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
        // Waits until the running theme has the expected background, since the pixels compared
        // below depend on it.
        QTRY_COMPARE(AppTheme::instance().current().windowBackground, theme.windowBackground);
        QQuickItem *target = m_ui->find(objectName);
        QVERIFY(target);
        // Just outside the control's left edge, halfway down, where the ring runs straight.
        const QPoint onRing = target->mapToScene(QPointF(-1, target->height() / 2)).toPoint();
        // Adds up the differences in red, green and blue and allows less than 40 in total, as a
        // drawn edge may be blended with its surroundings. Ten off in each channel makes 30 and
        // passes; fifteen makes 45 and does not. Alpha is not compared.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
        };

        // Shows that the spot does not have the ring's colour beforehand; without this the check
        // after tabbing would prove nothing.
        QVERIFY(!near(m_ui->grab().pixelColor(onRing), theme.focusRing));
        QVERIFY(tabTo(target));
        // Grabs the window on each try, as the ring is drawn some time after the focus has moved.
        QTRY_VERIFY(near(m_ui->grab().pixelColor(onRing), theme.focusRing));
        // With this variable set, each row also saves a picture there, such as
        // focus-saveBtn-dark.png. Unset or empty, nothing is written.
        const QString directory = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (!directory.isEmpty()) {
            // Lets movements finish first, so that the picture does not show a half-way state.
            m_ui->waitUntilStill();
            m_ui->grab().save(QStringLiteral("%1/focus-%2-%3.png").arg(directory, objectName, dark ? "dark" : "light"));
        }
        // The theme mode outlives the test, and init() does not set it back.
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
    }

    void settingsRadiosAnswerSpaceAndShowWhereTheFocusIs()
    {
        openScreen(QStringLiteral("settings"));
        QQuickItem *italian = nullptr;
        // Looked up until it exists, because tabTo() uses the item straight away.
        QTRY_VERIFY((italian = item("languageRadio_it")));
        QVERIFY(tabTo(italian));
        QVERIFY(showsFocusRing(italian));
        QTest::keyClick(m_ui->window(), Qt::Key_Space);
        // Space on the focused radio has to change the language in use, not just the check mark.
        // The test ends in Italian; init() or cleanupTestCase() goes back to English.
        QTRY_COMPARE(LocaleSettings::instance().translations().locale(), AppLocale::it);
        QTest::keyClick(m_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }
};

QTEST_MAIN(TestKeyboardAndNames)
#include "tst_keyboard_and_names.moc"
