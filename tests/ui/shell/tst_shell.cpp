// SPDX-License-Identifier: MIT
#include "core/logger/logger.h"
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/dialogs/dialog_util.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/shell/loading_overlay.h"
#include "ui/theme/app_theme.h"

#include <QGuiApplication>

class TestShell : public QObject {
    Q_OBJECT

private:
    FakeSystemAppearance *m_appearance = nullptr;
    std::unique_ptr<UiHarness> m_ui;

    QColor backgroundPixel() const
    {
        const QImage image = m_ui->grab();
        // The right page margin stays background whatever the home screen shows.
        return image.pixelColor(image.width() - 3, image.height() / 3);
    }

private slots:
    void initTestCase()
    {
        m_appearance = UiHarness::installFakeSystemAppearance();
        m_ui = std::make_unique<UiHarness>();
        m_ui->show();
    }

    void startupRunsEveryStepInOrderAndShowsTheHomeRoute()
    {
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
        SettingsController::instance().switchThemeMode(ThemeMode::Dark);
        QTRY_COMPARE(backgroundPixel(), QColor(Qt::black));
        QVERIFY(AppTheme::instance().isDark());
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
        QTRY_COMPARE(backgroundPixel(), QColor(Qt::white));
    }

    void automaticModeFollowsTheSystemWhileRunning()
    {
        SettingsController::instance().switchThemeMode(ThemeMode::System);
        m_appearance->setDark(false);
        QVERIFY(!AppTheme::instance().isDark());
        m_appearance->setDark(true);
        QVERIFY(AppTheme::instance().isDark());
        QTRY_COMPARE(backgroundPixel(), QColor(Qt::black));
        // A fixed mode ignores the system.
        SettingsController::instance().switchThemeMode(ThemeMode::Light);
        m_appearance->setDark(true);
        QVERIFY(!AppTheme::instance().isDark());
        m_appearance->setDark(false);
    }

    void popClosesOnlyTheTopmostRoute()
    {
        DialogUtil::showCustomDialog(
            QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("No"), QStringLiteral("Yes"), [] {});
        DialogUtil::showBottomSheetDialog(QStringLiteral("Some text"));
        QCOMPARE(AppNavigator::key().routeNames(), (QStringList { "home", "customDialog", "textSheet" }));
        QTRY_VERIFY(m_ui->find(QStringLiteral("textSheetText")));
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogTitle")));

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
        const QPoint outside(20, 20);
        DialogUtil::showSettingsModal();
        QTRY_VERIFY(m_ui->find(QStringLiteral("settingsModal")));
        {
            SteppedClock clock;
            clock.take();
            QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, outside);
            clock.playThrough();
            clock.release();
        }
        QCOMPARE(AppNavigator::key().topRouteName(), QStringLiteral("settings"));
        QVERIFY(NavigatorUtil::pop());

        DialogUtil::showBottomSheetDialog(QStringLiteral("Dismiss me"));
        QTRY_VERIFY(m_ui->find(QStringLiteral("textSheetText")));
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, outside);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }

    void customDialogConfirmRunsTheActionAndCancelCloses()
    {
        int confirmed = 0;
        DialogUtil::showCustomDialog(QStringLiteral("Title"), QStringLiteral("  "), QStringLiteral("Ignore"),
            QStringLiteral("Turn On"), [&confirmed] {
                ++confirmed;
                NavigatorUtil::pop();
            });
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogConfirm")));
        // A blank content is not shown.
        QVERIFY(!m_ui->find(QStringLiteral("customDialogContent"))->isVisible());
        UiHarness::clickItem(m_ui->find(QStringLiteral("customDialogConfirm")));
        QCOMPARE(confirmed, 1);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));

        DialogUtil::showCustomDialog(QString(), QStringLiteral("Body"), QStringLiteral("Ignore"),
            QStringLiteral("Turn On"), [&confirmed] { ++confirmed; });
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogCancel")));
        QVERIFY(!m_ui->find(QStringLiteral("customDialogTitle"))->isVisible());
        UiHarness::clickItem(m_ui->find(QStringLiteral("customDialogCancel")));
        QCOMPARE(confirmed, 1);
        QTRY_COMPARE(AppNavigator::key().topRouteName(), QStringLiteral("home"));
    }

    void loadingOverlayBlocksInputAndMessagesGoAwayByThemselves()
    {
        int confirmed = 0;
        DialogUtil::showCustomDialog(QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("Ignore"),
            QStringLiteral("Turn On"), [&confirmed] { ++confirmed; });
        QTRY_VERIFY(m_ui->find(QStringLiteral("customDialogConfirm")));
        QQuickItem *confirm = m_ui->find(QStringLiteral("customDialogConfirm"));

        auto &overlay = LoadingOverlay::instance();
        overlay.show();
        QTRY_VERIFY(m_ui->find(QStringLiteral("overlayIcon")));
        UiHarness::clickItem(confirm);
        QCOMPARE(confirmed, 0);

        overlay.showSuccess(QStringLiteral("Saved successfully"));
        QCOMPARE(overlay.state(), LoadingOverlay::Success);
        QTRY_COMPARE(m_ui->find(QStringLiteral("overlayMessage"))->property("text").toString(),
            QStringLiteral("Saved successfully"));
        UiHarness::clickItem(confirm);
        QCOMPARE(confirmed, 0);
        QTRY_COMPARE_WITH_TIMEOUT(overlay.state(), LoadingOverlay::Hidden, 3000);
        // Until its fade has ended the overlay still takes the taps. The message sits in a
        // column, in a box, in the overlay's content, in the overlay itself.
        QQuickItem *overlayItem = m_ui->find(QStringLiteral("overlayMessage"));
        for (int level = 0; level < 4; ++level)
            overlayItem = overlayItem->parentItem();
        QTRY_VERIFY(!overlayItem->isVisible());
        UiHarness::clickItem(confirm);
        QCOMPARE(confirmed, 1);
        QVERIFY(NavigatorUtil::pop());
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
