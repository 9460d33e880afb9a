// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "base/constants/qm_env.h"
#include "base/runtime/app_manager.h"
#include "core/i18n/locale_settings.h"
#include "engine/stamp/stamp_style.h"
#include "jobs/fakes.h"
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/home/home_page_state.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/loading_overlay.h"
#include "ui/theme/app_theme.h"

#include <QQuickItem>
#include <QSignalSpy>

// The home screen on the real QML, for one platform family per executable.
class TestHomePage : public QObject {
    Q_OBJECT

private:
    // One harness serves the whole run, so what a test leaves in the form is there for the next
    // one. init() puts back the routes, the language and the focus but not the photos, text,
    // colour or opacity: a test that changes those has to restore them itself.
    std::unique_ptr<UiHarness> m_ui;

    HomePageState *state() const { return m_ui->homeState(); }
    // Gives null while no such item exists, which is why tests poll the lookup itself, as with the
    // rows of the colour sheet, before they read a property through it.
    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }

    // Goes through a real click and real key events, so the field's own input handling is part of
    // what is tested. Text already there is kept, so callers clear the field first. Each character
    // passes through toLatin1(), which limits this helper to Latin-1 text;
    // invisibleTextStopsSaveWithItsOwnMessage() sends its own key events for that reason.
    void typeInTextField(const QString &text)
    {
        UiHarness::clickItem(item("textInput"));
        QTRY_VERIFY(item("textInput")->hasActiveFocus());
        for (const QChar character : text)
            QTest::keyClick(m_ui->window(), character.toLatin1());
    }

    // Empties both sides by hand, the item on screen and the value held by the form, so that
    // neither keeps the previous test's text.
    void clearTextField()
    {
        item("textInput")->setProperty("text", QString());
        state()->textField()->didChange(QString());
    }

    // Does nothing unless the environment names a directory, so ordinary runs pay nothing for the
    // calls. The directory has to exist already, as saving an image does not create it.
    void saveScreenshot(const QString &name)
    {
        const QString directory = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
        if (directory.isEmpty())
            return;
        // A picture taken during a transition would differ from run to run.
        m_ui->waitUntilStill();
        m_ui->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        // A phone's first start asks for consent first; these tests are about the form.
        if (isMobile())
            QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("licenseDialog"));
        // Closing routes before the consent dialog is on top would let it open later, over the
        // first test; hence the wait above on phones.
        m_ui->closeAllRoutes();
    }

    // Qt Test runs this before each test function and again before each data row. The language is
    // set back because several tests switch it and the others compare English texts. Focus goes to
    // the page so that a field focused by the previous test does not start out focused here.
    void init()
    {
        m_ui->closeAllRoutes();
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        m_ui->find(QStringLiteral("homePage"))->forceActiveFocus();
    }

    // Relies on the list being empty at the start, so tests that add photos remove them again. One
    // photo is enough to enable both buttons, and removing it disables Save again.
    void withoutImagesBothButtonsAreDisabled()
    {
        QCOMPARE(state()->images()->count(), 0);
        QVERIFY(!item("previewBtn")->isEnabled());
        QVERIFY(!item("saveBtn")->isEnabled());
        QCOMPARE(item("previewBtn")->property("tint").value<QColor>(), QColor(0xCF, 0xCF, 0xCF));
        saveScreenshot(isMobile() ? QStringLiteral("home-mobile-light") : QStringLiteral("home-desktop-light"));

        // The path leads nowhere and the content is a single letter, no image at all: the buttons
        // depend on the list having an entry, not on the photo being readable.
        state()->images()->append(
            { FileWrapper { QStringLiteral("/nowhere/a.png"), QByteArray("x"), QStringLiteral("a.png") } });
        QVERIFY(item("previewBtn")->isEnabled());
        QVERIFY(item("saveBtn")->isEnabled());
        QCOMPARE(item("previewBtn")->property("tint").value<QColor>(), QColor(0x1E, 0x90, 0xFF));
        state()->removeImage(0);
        QVERIFY(!item("saveBtn")->isEnabled());
    }

    // The empty row leaves the field untouched after clearing, while the other types three spaces.
    // Both have to end in the same message, so a text of spaces counts as no text.
    void blankTextStopsSaveWithAMessageUnderTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }
    void blankTextStopsSaveWithAMessageUnderTheField()
    {
        QFETCH(QString, typed);
        clearTextField();
        // Save is disabled while the list is empty, so without a photo the click below would never
        // reach the check of the text.
        state()->images()->append(
            { FileWrapper { QStringLiteral("/nowhere/a.png"), QByteArray("x"), QStringLiteral("a.png") } });
        if (!typed.isEmpty())
            typeInTextField(typed);
        // The focus is taken off the field first. Otherwise the check after the click would pass
        // even if Save did nothing, because typing had already left the focus there.
        m_ui->find(QStringLiteral("homePage"))->forceActiveFocus();
        QVERIFY(!item("textInput")->hasActiveFocus());

        UiHarness::clickItem(item("saveBtn"));
        QTRY_VERIFY(item("textInput")->hasActiveFocus());
        QCOMPARE(item("fieldError")->property("text").toString(), QStringLiteral("Please enter text."));
        QVERIFY(item("fieldError")->isVisible());
        // A hidden overlay and an unchanged route show that Save stopped at the field: no job
        // reports progress and no other screen has opened.
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        state()->removeImage(0);
        clearTextField();
    }

    // Characters that draw nothing, typed alone, would stamp nothing: Save stops at the
    // field with a message of its own, as for a blank text.
    void invisibleTextStopsSaveWithItsOwnMessage_data()
    {
        // None of these characters except the plain spaces in the last row counts as white space
        // in Unicode: the first three are format characters and the Hangul filler is a letter.
        // Trimming the text would therefore not empty it, and a check for blank text alone would
        // let it through.
        QTest::addColumn<QString>("typed");
        QTest::newRow("zero-width spaces") << QString::fromUtf16(u"\u200B\u200B");
        QTest::newRow("word joiner and byte order mark") << QString::fromUtf16(u"\u2060\uFEFF");
        QTest::newRow("Hangul filler among spaces") << QString::fromUtf16(u" \u3164 ");
    }
    void invisibleTextStopsSaveWithItsOwnMessage()
    {
        QFETCH(QString, typed);
        clearTextField();
        state()->images()->append(
            { FileWrapper { QStringLiteral("/nowhere/a.png"), QByteArray("x"), QStringLiteral("a.png") } });
        UiHarness::clickItem(item("textInput"));
        QTRY_VERIFY(item("textInput")->hasActiveFocus());
        // The characters lie outside Latin-1, where toLatin1() would lose them, so each is sent as
        // the text of a key event without a real key code.
        for (const QChar character : typed)
            QTest::sendKeyEvent(QTest::Click, m_ui->window(), Qt::Key_unknown, QString(character), Qt::NoModifier);
        // Makes sure the field took the characters unchanged. If they were dropped on the way in,
        // the text would be empty and the test would be looking at the blank case instead.
        QCOMPARE(state()->textField()->value().toString(), typed);
        m_ui->find(QStringLiteral("homePage"))->forceActiveFocus();

        UiHarness::clickItem(item("saveBtn"));
        QTRY_VERIFY(item("textInput")->hasActiveFocus());
        QCOMPARE(item("fieldError")->property("text").toString(),
            QStringLiteral("The text must show something: spaces or invisible characters alone would leave the "
                           "photos unprotected."));
        QVERIFY(item("fieldError")->isVisible());
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        state()->removeImage(0);
        clearTextField();
    }

    // What the screen's controls let a user make is a stamp the engine accepts: the slider's
    // faintest opacity shows, and the field stops at the longest text the stamp takes.
    void theFormsControlsStayWithinWhatTheStampAccepts()
    {
        // The limit is read from the live slider rather than written here, so a change to the
        // slider's range is checked against the engine's rule at once. The same goes for the
        // length below, which is compared with the engine's constant.
        const double faintest = item("opacitySlider")->property("from").toDouble();
        StampStyle style;
        style.text = QStringLiteral("a");
        style.opacity = faintest;
        const auto problem = style.validate();
        // validate() gives back a problem or nothing; its message is shown when the test fails,
        // and it may only be read when there is one.
        QVERIFY2(!problem, problem ? qPrintable(problem->message) : "");
        QCOMPARE(item("textInput")->property("maximumLength").toInt(), int(kMaxTextLength));
    }

    // Follows the message through typing and deleting: it goes away with the first character,
    // comes back when Backspace removes the last one, and goes away again with the next. No Save
    // is pressed in between, so the field checks itself on each edit.
    void typingThenDeletingShowsTheMessageAtOnce()
    {
        clearTextField();
        state()->textField()->validate(); // start from a shown message...
        state()->textField()->didChange(QStringLiteral("x"));
        QVERIFY(!item("fieldError")->isVisible()); // ...which typing removes
        clearTextField();
        typeInTextField(QStringLiteral("a"));
        QVERIFY(!state()->textField()->hasError());
        QTest::keyClick(m_ui->window(), Qt::Key_Backspace);
        // The form's state is compared right after the key press, without waiting, while the
        // visible label below is polled because the screen may follow a little later.
        QCOMPARE(state()->textField()->errorText(), QStringLiteral("Please enter text."));
        QTRY_VERIFY(item("fieldError")->isVisible());
        // Without Shift, Key_B types a small letter, which is why the value compared below is "b".
        QTest::keyClick(m_ui->window(), Qt::Key_B);
        QVERIFY(!state()->textField()->hasError());
        // Enter inserts nothing into the single-line field.
        QTest::keyClick(m_ui->window(), Qt::Key_Return);
        QCOMPARE(state()->textField()->value().toString(), QStringLiteral("b"));
        clearTextField();
    }

    // Depends on colour and opacity still having their defaults, which is why the tests that
    // change them put them back. The text keeps its surrounding spaces: " a " passes validation
    // and comes out as " a ", not "a".
    void textAloneMakesAValidFormWithTheDefaults()
    {
        clearTextField();
        typeInTextField(QStringLiteral(" a "));
        FormState &form = *state()->form();
        QVERIFY(form.validate());
        QCOMPARE(form.value(QStringLiteral("text"))->toString(), QStringLiteral(" a "));
        QCOMPARE(form.value(QStringLiteral("color"))->toUInt(), 0xFF9E9E9Eu);
        QCOMPARE(form.value(QStringLiteral("opacity"))->toDouble(), 1.0);
        // Fields the user has not filled in give no value at all, rather than a zero or an empty
        // string that could be taken for a choice.
        for (const char *absent : { "font", "fontSize", "textGap", "rowGap" })
            QVERIFY2(!form.value(QString::fromLatin1(absent)).has_value(), absent);
        clearTextField();
    }

    void choosingAColourThroughTheSheet()
    {
        QCOMPARE(item("colorName")->property("text").toString(), QStringLiteral("Grey"));
        UiHarness::clickItem(item("colorField"));
        QTRY_VERIFY(item("colorRow_Red"));
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("colorSheet"));
        // Adds up the selected flags as 0 or 1, so a sum of 1 proves that a single row is marked;
        // with Grey chosen it is 0 + 1 + 0 + 0 + 0 + 0. The check after it tells which row that
        // is.
        int highlighted = 0;
        for (const char *name : { "White", "Grey", "Black", "Red", "Orange", "Blue" })
            highlighted += m_ui->find(QStringLiteral("colorRow_") + QLatin1String(name))->property("selected").toBool();
        QCOMPARE(highlighted, 1);
        QVERIFY(item("colorRow_Grey")->property("selected").toBool());
        saveScreenshot(isMobile() ? QStringLiteral("color-sheet-mobile") : QStringLiteral("color-sheet-desktop"));

        UiHarness::clickItem(item("colorRow_Red"));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(state()->colorField()->value().toUInt(), 0xFFF44336u);
        QTRY_COMPARE(item("colorName")->property("text").toString(), QStringLiteral("Red"));

        // The close button and a tap outside leave the value as it is.
        UiHarness::clickItem(item("colorField"));
        QTRY_VERIFY(item("colorModalClose"));
        // This is about something that must not happen, and polling cannot show that: a QTRY check
        // would pass at once, before the tap had any effect. So the clock is taken before the tap,
        // played through and released, and the route is compared after that.
        SteppedClock clock;
        clock.take();
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        clock.playThrough();
        clock.release();
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("colorSheet"));
        UiHarness::clickItem(item("colorModalClose"));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(state()->colorField()->value().toUInt(), 0xFFF44336u);
        // Back to the default grey, which the start of this test, the colour name rows and the
        // test of the form's defaults all expect.
        state()->colorField()->didChange(QVariant::fromValue<quint32>(0xFF9E9E9E));
    }

    // Colour names are Chinese under zh and English under both other languages, so Italian shows
    // "Grey" beside the translated label "Colore". An Italian colour name would be a failure here.
    void colourNamesFollowTheLanguageRule_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("it") << QStringLiteral("it") << QStringLiteral("Grey") << QStringLiteral("Colore");
        QTest::newRow("zh") << QStringLiteral("zh") << QStringLiteral("灰色") << QStringLiteral("颜色");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Grey") << QStringLiteral("Color");
    }
    void colourNamesFollowTheLanguageRule()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, label);
        LocaleSettings::instance().setLocaleRaw(language);
        QTRY_COMPARE(item("colorName")->property("text").toString(), name);
        UiHarness::clickItem(item("colorField"));
        QTRY_VERIFY(item("colorModalTitle") && item("colorRow_Grey"));
        // The sheet's title is the same English text in all three rows, unlike the label of the
        // field that opens it.
        QCOMPARE(item("colorModalTitle")->property("text").toString(), QStringLiteral("Select a color"));
        QCOMPARE(item("colorRow_Grey")->property("text").toString(), name);
        m_ui->closeAllRoutes();
        // The frame's label comes from the string tables.
        bool labelFound = false;
        for (QQuickItem *frameLabel : m_ui->findAll(QStringLiteral("formItemLabel")))
            labelFound = labelFound || frameLabel->property("text").toString() == label;
        QVERIFY(labelFound);
    }

    // Drags from near the right end, where the value is 1.0, to the left end and then past it, and
    // expects the slider's lower limit of 0.3.
    void sliderLeftEndGivesPointThree()
    {
        QQuickItem *slider = item("opacitySlider");
        const QPointF rightEnd = slider->mapToScene(QPointF(slider->width() - 12, slider->height() / 2));
        const QPointF leftEnd = slider->mapToScene(QPointF(1, slider->height() / 2));
        QCOMPARE(item("opacityValue")->property("text").toString(), QStringLiteral("1.0"));
        QTest::mousePress(m_ui->window(), Qt::LeftButton, Qt::NoModifier, rightEnd.toPoint());
        QTest::mouseMove(m_ui->window(), leftEnd.toPoint());
        // Overshoots by 40 pixels, so the result comes from the slider stopping at its minimum and
        // not from hitting an exact pixel.
        QTest::mouseMove(m_ui->window(), (leftEnd - QPointF(40, 0)).toPoint());
        QTRY_COMPARE(state()->opacityField()->value().toDouble(), 0.3);
        QCOMPARE(item("opacityValue")->property("text").toString(), QStringLiteral("0.3"));
        QTest::mouseRelease(m_ui->window(), Qt::LeftButton, Qt::NoModifier, leftEnd.toPoint());
        // Compared again after the release, as letting go could still move the value. The release
        // happens at the left end, not at the overshot point.
        QVERIFY(qFuzzyCompare(state()->opacityField()->value().toDouble(), 0.3));
        // Tests that read the defaults expect an opacity of 1.0.
        state()->opacityField()->didChange(1.0);
    }

    // The text beside the slider keeps one decimal, while the tooltip drops it for a whole number:
    // 1.0 gives "1.0" and "1". The rows with long fractions are values that floating-point steps
    // produce, as 0.1 + 0.2 gives 0.30000000000000004; both texts have to round them to one digit.
    void valueTextsOfTheOpacity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("1") << 1.0 << QStringLiteral("1.0") << QStringLiteral("1");
        QTest::newRow("0.3") << 0.3 << QStringLiteral("0.3") << QStringLiteral("0.3");
        QTest::newRow("float noise") << 0.30000000000000004 << QStringLiteral("0.3") << QStringLiteral("0.3");
        QTest::newRow("0.7") << 0.7000000000000001 << QStringLiteral("0.7") << QStringLiteral("0.7");
    }
    void valueTextsOfTheOpacity()
    {
        QFETCH(double, value);
        QFETCH(QString, beside);
        QFETCH(QString, tooltip);
        QCOMPARE(HomePageState::opacityValueText(value), beside);
        QCOMPARE(HomePageState::opacityTooltipText(value), tooltip);
    }

    void infoButtonOpensTheTextSheet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Text will be added to the image as a watermark");
        QTest::newRow("it") << QStringLiteral("it")
                            << QStringLiteral("Il testo verrà aggiunto all'immagine come filigrana");
    }
    // The language is switched before the tap, so the sheet is created under it. init() returns to
    // English before the next row.
    void infoButtonOpensTheTextSheet()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        LocaleSettings::instance().setLocaleRaw(language);
        UiHarness::clickItem(item("infoButton"));
        QTRY_VERIFY(item("textSheetText"));
        QCOMPARE(item("textSheetText")->property("text").toString(), text);
        m_ui->closeAllRoutes();
    }

    // Phones have the button in an app bar and desktops have it floating over the page. Both items
    // can be looked up on either family, so the test checks visibility and then clicks the one
    // that belongs to the family.
    void settingsButtonSitsWhereTheFamilyExpects()
    {
        QCOMPARE(item("appBar")->isVisible(), isMobile());
        QCOMPARE(item("floatingSettingsBtn")->isVisible(), isDesktop());
        if (isMobile())
            QCOMPARE(item("appBarTitle")->property("text").toString(), QStringLiteral("Quillmar"));
        UiHarness::clickItem(isMobile() ? item("settingsBtn") : item("floatingSettingsBtn"));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
        m_ui->closeAllRoutes();
    }

    // A revision of blanks counts as none and leaves one line. A full hash is cut to its first
    // eight characters on a second line, here "01234567". Version, build number and revision
    // belong to the process rather than to this page, so the test sets them up anew at its end.
    void footerShowsNameVersionAndRevision()
    {
        AppManager::instance().version = QStringLiteral("1.2.0");
        AppManager::instance().buildNumber = QStringLiteral("12");
        QmEnv::overrideForTesting(QString(), QStringLiteral("  "));
        QCOMPARE(state()->versionText(), QStringLiteral("Quillmar 1.2.0+12"));
        QmEnv::overrideForTesting(QString(), QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        QCOMPARE(state()->versionText(), QStringLiteral("Quillmar 1.2.0+12\n01234567"));
        initApp();
        QmEnv::overrideForTesting(QString(), QString());
    }

    void tapOnEmptySpaceTakesTheFocusAway()
    {
        UiHarness::clickItem(item("textInput"));
        QTRY_VERIFY(item("textInput")->hasActiveFocus());
        const QQuickItem *footer = item("appVersion");
        // A point 60 pixels below the version text, level with its middle, where the page has no
        // control that would take the focus for itself.
        const QPointF below = footer->mapToScene(QPointF(footer->width() / 2, footer->height() + 60));
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, below.toPoint());
        QTRY_VERIFY(!item("textInput")->hasActiveFocus());
    }

    // Without a screenshot directory this still switches the theme both ways. It has to end in
    // light, because the other tests share the same running app and one of them compares button
    // colours.
    void darkThemeScreenshot()
    {
        SettingsController::instance().switchThemeMode(ThemeMode::Dark);
        saveScreenshot(isMobile() ? QStringLiteral("home-mobile-dark") : QStringLiteral("home-desktop-dark"));
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
        QVERIFY(!AppTheme::instance().isDark());
    }

    // A pick or save the platform does not allow yet asks for the permission; Turn On
    // closes the question and opens the app's settings, Ignore only closes it.
    void missingPermissionAsksForIt_data()
    {
        // The permission travels through the table as an int and is cast back in the test. The
        // last column is the number of times the settings are expected to open, which makes
        // "ignore" a 0 and not just a missing check.
        QTest::addColumn<int>("permission");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("settingsOpened");
        QTest::newRow("photos, turn on") << int(Permissions::photos) << "Allow access to your album"
                                         << "customDialogConfirm" << 1;
        QTest::newRow("storage, turn on") << int(Permissions::storage) << "Allow access to your storage"
                                          << "customDialogConfirm" << 1;
        QTest::newRow("photos, ignore") << int(Permissions::photos) << "Allow access to your album"
                                        << "customDialogCancel" << 0;
    }
    void missingPermissionAsksForIt()
    {
        QFETCH(int, permission);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(int, settingsOpened);
        auto checker = std::make_unique<FakePermissionChecker>();
        // Whatever is asked for, the fake reports this permission as the missing one, so one call
        // to pickImages() can lead to either question.
        checker->answer = static_cast<Permissions>(permission);
        PlatformServices::setPermissionChecker(std::move(checker));
        auto opener = std::make_unique<FakeAppSettingsOpener>();
        // The unique pointer is moved away on the next line, so a plain pointer is kept for
        // reading the count later. It is good until another opener is installed.
        FakeAppSettingsOpener *settings = opener.get();
        PlatformServices::setAppSettingsOpener(std::move(opener));

        state()->pickImages();
        // Compared without waiting: the question is already on top when pickImages() returns. Its
        // items are polled, as they may be created later.
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("customDialog"));
        QTRY_VERIFY(item("customDialogTitle"));
        QCOMPARE(item("customDialogTitle")->property("text").toString(), title);
        QVERIFY(item("customDialogContent")->property("text").toString().contains(QStringLiteral("Quillmar")));
        // The question keeps its language when the app's changes behind it.
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("it"));
        QCOMPARE(item("customDialogTitle")->property("text").toString(), title);
        // Laid out as the user sees it before the tap.
        m_ui->waitUntilStill();
        // Without this, the tap could pair up with an earlier one and arrive as a double click.
        UiHarness::forgetLastClick();
        UiHarness::clickItem(m_ui->find(button));
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
        QCOMPARE(settings->opened, settingsOpened);
        // Neither answer goes on to pick anything, so the list is still empty.
        QCOMPARE(state()->images()->count(), 0);
        // A new fake drops the missing permission, which would otherwise stop the save in
        // jobsShowTheirOutcome().
        PlatformServices::setPermissionChecker(std::make_unique<FakePermissionChecker>());
    }

    // The overlay follows a save to its end and words the outcome; a preview opens the
    // gallery with a page per photo.
    void jobsShowTheirOutcome()
    {
        if (isMobile())
            QSKIP("phones store into the album; the desktop's folder is what this drives");
        QTemporaryDir out;
        auto folders = std::make_unique<FakeFolderPicker>();
        folders->answer = { out.path(), QString() };
        PlatformServices::setFolderPicker(std::move(folders));
        QTemporaryDir photos;
        state()->images()->append(UiHarness::writePhotos(photos.path(), 2, QSize(80, 60)));
        state()->textField()->didChange(QStringLiteral("COPY"));

        // The spy has to exist before save() is called. wait() only notices signals that come
        // after it starts, so a save that has already finished is caught by the count, and a
        // slower one gets up to 20 seconds. The preview below is awaited the same way.
        QSignalSpy saved(&state()->jobs(), &WatermarkJobs::saveFinished);
        state()->save();
        QVERIFY(saved.count() == 1 || saved.wait(20000));
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Success);
        QCOMPARE(LoadingOverlay::instance().message(), QStringLiteral("Saved successfully"));
        QTRY_COMPARE(m_ui->find(QStringLiteral("overlayMessage"))->property("text").toString(),
            QStringLiteral("Saved successfully"));
        // Two photos went in, so two files must be in the chosen folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
        // The success message would otherwise still be up when the preview is expected to end with
        // a hidden overlay.
        LoadingOverlay::instance().dismiss();

        QSignalSpy previewed(&state()->jobs(), &WatermarkJobs::previewFinished);
        state()->preview();
        QVERIFY(previewed.count() == 1 || previewed.wait(20000));
        QCOMPARE(LoadingOverlay::instance().state(), LoadingOverlay::Hidden);
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("gallery"));
        QTRY_COMPARE(m_ui->findAll(QStringLiteral("galleryPage")).size(), 2);
        m_ui->closeAllRoutes();
        // Removes from the front until nothing is left, as each removal moves the rest down by
        // one.
        while (state()->images()->count() > 0)
            state()->removeImage(0);
        clearTextField();
        // The overlay takes taps until its fade has ended (the message sits in a column, in a
        // box, in the overlay's content, in the overlay); then the page takes them again.
        QQuickItem *overlay = item("overlayMessage");
        for (int level = 0; level < 4; ++level)
            overlay = overlay->parentItem();
        QTRY_VERIFY(!overlay->isVisible());
        UiHarness::forgetLastClick();
        // The helper starts with a click and waits for the focus, so it fails if the overlay still
        // swallows taps.
        typeInTextField(QStringLiteral("a"));
        clearTextField();
    }
};

// Test functions run in the order they are declared, and all of them share one window and one
// form, so moving a test changes the state it starts from.
QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
