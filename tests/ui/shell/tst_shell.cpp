// SPDX-License-Identifier: MIT
#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/loading_overlay.h"
#include "ui/theme/app_theme.h"

#include <QGuiApplication>
#include <QSignalSpy>

// Drives one shell window, built once before the first test, through start-up, theme changes, the
// route stack, dialogs and the loading overlay. Tests act through the harness or the singletons,
// then compare the singletons' state with the items found in the window. Qt Test runs the slots in
// declaration order, and the routes, theme mode and overlay are shared by them all, so a test that
// opens routes ends back on home and one that shows the overlay ends with it hidden or dismissed.
// State is compared at once where it must change within the call, and polled with the QTRY macros
// where events or frames have to pass first.
class TestShell : public QObject {
    Q_OBJECT

private:
    // Set in initTestCase and not deleted by this class; flipping it plays the part of the system
    // changing between light and dark.
    FakeSystemAppearance *m_appearance = nullptr;
    std::unique_ptr<UiHarness> m_ui;

    // Takes a new picture on each call, which lets QTRY_COMPARE poll it until a repaint has
    // arrived.
    QColor backgroundPixel() const
    {
        // Coordinates are in pixels of the grabbed image: a 400 x 600 picture is sampled at (397,
        // 200).
        const QImage image = m_ui->grab();
        // The right page margin stays background whatever the home screen shows.
        return image.pixelColor(image.width() - 3, image.height() / 3);
    }

private slots:
    void initTestCase()
    {
        // The fake goes in before the harness is built, so that it is already in place when the
        // shell starts.
        m_appearance = UiHarness::installFakeSystemAppearance();
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
    }

    void startupRunsEveryStepInOrderAndShowsTheHomeRoute()
    {
        // The whole list is compared, so a step that is added, dropped or moved fails here until
        // this list is updated to match.
        const QStringList expected { "platformBinding", "appConfig", "appManager", "preferences", "logging",
            "crashReporting", "toolkitErrorHook", "platformErrorHook", "loadingOverlay", "locale", "themeContainer",
            "settingsController", "root", "translationProvider" };
        QCOMPARE(m_ui->startup().completedSteps(), expected);
        QCOMPARE(AppNavigator::key().routeNames(), QStringList { "home" });
        QVERIFY(m_ui->find(QStringLiteral("homePage")));
        QCOMPARE(Logger::threshold(), LogLevel::Off);
    }

    void switchingTheThemeModeRepaintsTheWindow()
    {
        // Going to dark and then to light makes at least one of the two a real change, whatever
        // mode was active before.
        SettingsController::instance().switchThemeMode(ThemeMode::Dark);
        QTRY_COMPARE(backgroundPixel(), QColor(Qt::black));
        QVERIFY(AppTheme::instance().isDark());
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
        QTRY_COMPARE(backgroundPixel(), QColor(Qt::white));
    }

    void automaticModeFollowsTheSystemWhileRunning()
    {
        SettingsController::instance().switchThemeMode(ThemeMode::System);
        // Gives the fake a known light start. The checks on isDark() do not poll, so a system
        // change has to reach AppTheme within the setDark() call; only the pixel may lag behind.
        m_appearance->setDark(false);
        QVERIFY(!AppTheme::instance().isDark());
        m_appearance->setDark(true);
        QVERIFY(AppTheme::instance().isDark());
        QTRY_COMPARE(backgroundPixel(), QColor(Qt::black));
        // A fixed mode ignores the system.
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
        m_appearance->setDark(true);
        QVERIFY(!AppTheme::instance().isDark());
        // Leaves the fake light for the tests that follow.
        m_appearance->setDark(false);
    }

    void popClosesOnlyTheTopmostRoute()
    {
        m_ui->openCustomDialog(
            QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("No"), QStringLiteral("Yes"));
        m_ui->openTextSheet(QStringLiteral("Some text"));
        QCOMPARE(AppNavigator::key().routeNames(), (QStringList { "home", "customDialog", "textSheet" }));
        QTRY_VERIFY(m_ui->find(QStringLiteral("textSheetText")));
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogTitle")));

        // The route list must shrink within pop() itself, while the sheet's items may take longer
        // to go, hence the polling two lines below.
        QVERIFY(NavigatorUtil::pop());
        QCOMPARE(AppNavigator::key().routeNames(), (QStringList { "home", "customDialog" }));
        QTRY_VERIFY(!m_ui->find(QStringLiteral("textSheetText")));
        QVERIFY(m_ui->find(QStringLiteral("customDialogTitle")));

        QVERIFY(NavigatorUtil::pop());
        QVERIFY(!NavigatorUtil::pop()); // the home route stays
        QCOMPARE(AppNavigator::key().routeNames(), QStringList { "home" });
        QVERIFY(m_ui->find(QStringLiteral("homePage")));
    }

    void outsideTapClosesOnlyDismissibleSheets()
    {
        // In window coordinates, near the top left corner; it has to lie outside both sheets for
        // this test to mean anything.
        const QPoint outside(20, 20);
        m_ui->openSettings();
        QTRY_VERIFY(m_ui->find(QStringLiteral("settingsModal")));
        {
            // Checking that nothing closed needs care: right after the click the route could still
            // be there merely because closing had not got that far. The clock is therefore played
            // through before the route is compared, and released before the polling below.
            SteppedClock clock;
            clock.take();
            QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, outside);
            clock.playThrough();
            clock.release();
        }
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
        QVERIFY(NavigatorUtil::pop());

        m_ui->openTextSheet(QStringLiteral("Dismiss me"));
        QTRY_VERIFY(m_ui->find(QStringLiteral("textSheetText")));
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, outside);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }

    void customDialogConfirmTellsTheCallerAndCancelCloses()
    {
        // The content is two spaces rather than an empty string, so whitespace alone has to count
        // as blank.
        QObject *dialog = m_ui->openCustomDialog(
            QStringLiteral("Title"), QStringLiteral("  "), QStringLiteral("Ignore"), QStringLiteral("Turn On"));
        QVERIFY(dialog);
        // The dialog is known here only as a QObject, so the signal is named by string instead of
        // by member pointer.
        QSignalSpy confirmed(dialog, SIGNAL(confirmed()));
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogConfirm")));
        // A blank content is not shown.
        QVERIFY(!m_ui->find(QStringLiteral("customDialogContent"))->isVisible());
        UiHarness::clickItem(m_ui->find(QStringLiteral("customDialogConfirm")));
        QCOMPARE(confirmed.count(), 1);
        // Confirming leaves closing to the caller.
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("customDialog"));
        QVERIFY(NavigatorUtil::pop());
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));

        dialog = m_ui->openCustomDialog(
            QString(), QStringLiteral("Body"), QStringLiteral("Ignore"), QStringLiteral("Turn On"));
        QVERIFY(dialog);
        // The first spy is tied to the first dialog, so the second one needs its own.
        QSignalSpy confirmedAgain(dialog, SIGNAL(confirmed()));
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogCancel")));
        QVERIFY(!m_ui->find(QStringLiteral("customDialogTitle"))->isVisible());
        UiHarness::clickItem(m_ui->find(QStringLiteral("customDialogCancel")));
        QCOMPARE(confirmedAgain.count(), 0);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }

    void loadingOverlayBlocksInputAndMessagesGoAwayByThemselves()
    {
        QObject *dialog = m_ui->openCustomDialog(
            QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Ignore"), QStringLiteral("Turn On"));
        QVERIFY(dialog);
        QSignalSpy confirmedSpy(dialog, SIGNAL(confirmed()));
        // The spy lives through the whole test, so this is a running total: 0 under the spinner, 0
        // under the message, 1 once the overlay is gone.
        const auto confirmed = [&confirmedSpy] { return int(confirmedSpy.count()); };
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogConfirm")));
        QQuickItem *confirm = m_ui->find(QStringLiteral("customDialogConfirm"));

        auto &overlay = LoadingOverlay::instance();
        overlay.show();
        QTRY_VERIFY(m_ui->find(QStringLiteral("overlayIcon")));
        // Aimed at the button beneath the overlay; a count of 0 means the click did not get
        // through.
        UiHarness::clickItem(confirm);
        QCOMPARE(confirmed(), 0);

        overlay.showSuccess(QStringLiteral("Saved successfully"));
        QCOMPARE(overlay.state(), LoadingOverlay::Success);
        QTRY_COMPARE(m_ui->find(QStringLiteral("overlayMessage"))->property("text").toString(),
            QStringLiteral("Saved successfully"));
        UiHarness::clickItem(confirm);
        QCOMPARE(confirmed(), 0);
        // Nothing calls dismiss() here: the message has to end by itself within 3 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(overlay.state(), LoadingOverlay::Hidden, 3000);
        // Until its fade has ended the overlay still takes the taps. The message sits in a
        // column, in a box, in the overlay's content, in the overlay itself.
        QQuickItem *overlayItem = m_ui->find(QStringLiteral("overlayMessage"));
        // Four steps up from the message: column, box, content, overlay. The count must change
        // with the nesting of the overlay's items, or the wait below watches the wrong one.
        for (int level = 0; level < 4; ++level)
            overlayItem = overlayItem->parentItem();
        QTRY_VERIFY(!overlayItem->isVisible());
        UiHarness::clickItem(confirm);
        QCOMPARE(confirmed(), 1);
        // Confirming did not close the dialog, so it is still on the stack and is removed here.
        QVERIFY(NavigatorUtil::pop());
    }

    // Each row is one run of the test below, whose QFETCH names and types must match these
    // columns. Saving everything gives Success, saving nothing gives Error, anything between gives
    // Info with the failures as total minus saved: 3 of 4 reads 3 saved, 1 failed.
    void saveSummaryNamesTheOutcome_data()
    {
        QTest::addColumn<bool>("oneDocument");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("all") << false << 3 << 3 << int(LoadingOverlay::Success) << "Saved successfully";
        QTest::newRow("one of one") << false << 1 << 1 << int(LoadingOverlay::Success) << "Saved successfully";
        QTest::newRow("none") << false << 0 << 2 << int(LoadingOverlay::Error) << "Failed to save image(s)";
        // Here saved equals total, yet the outcome is Error: having saved nothing outranks having
        // saved all.
        QTest::newRow("nothing to store") << false << 0 << 0 << int(LoadingOverlay::Error) << "Failed to save image(s)";
        QTest::newRow("some") << false << 3 << 4 << int(LoadingOverlay::Info)
                              << "3 image(s) saved, 1 image(s) failed to save";
        QTest::newRow("one of nine") << false << 1 << 9 << int(LoadingOverlay::Info)
                                     << "1 image(s) saved, 8 image(s) failed to save";
        // One PDF counts the photos it holds.
        QTest::newRow("pdf of all") << true << 9 << 9 << int(LoadingOverlay::Success) << "Saved one PDF of 9 photo(s)";
        QTest::newRow("pdf of some") << true << 7 << 9 << int(LoadingOverlay::Info)
                                     << "Saved one PDF of 7 photo(s), 2 photo(s) failed";
        QTest::newRow("no pdf") << true << 0 << 3 << int(LoadingOverlay::Error) << "Failed to save image(s)";
    }
    void saveSummaryNamesTheOutcome()
    {
        QFETCH(bool, oneDocument);
        QFETCH(int, saved);
        QFETCH(int, total);
        QFETCH(int, state);
        QFETCH(QString, message);
        // The expected messages are English, so the locale is fixed before the overlay builds its
        // text.
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        auto &overlay = LoadingOverlay::instance();
        overlay.show();
        // Puts a count such as "9 / 9" on the overlay first, so that the empty progress checked
        // below shows the summary cleared it.
        overlay.setProgress(total, total);
        overlay.showSaveSummary(saved, total, oneDocument);
        QCOMPARE(int(overlay.state()), state);
        QCOMPARE(overlay.message(), message);
        QCOMPARE(overlay.progress(), QString());
        // Ends the message now instead of waiting for it to time out, so the next row starts from
        // a dismissed overlay.
        overlay.dismiss();
    }

    void progressShowsACountForMoreThanOnePhoto_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 0 << 3 << "0 / 3";
        QTest::newRow("middle") << 2 << 3 << "2 / 3";
        QTest::newRow("end") << 9 << 9 << "9 / 9";
        // With a total of one the count stays empty, where the same finished state for nine reads
        // "9 / 9".
        QTest::newRow("one") << 1 << 1 << "";
    }
    void progressShowsACountForMoreThanOnePhoto()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, shown);
        auto &overlay = LoadingOverlay::instance();
        overlay.show();
        overlay.setProgress(done, total);
        QCOMPARE(overlay.progress(), shown);
        overlay.dismiss();
    }
};

// Supplies main(), which creates the application object before the test object. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
