// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "base/constants/qm_env.h"
#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"
#include "core/i18n/translations.h"
#include "stepped_clock.h"
#include "test_harness.h"
#include "ui/dialogs/license_dialog.h"
#include "ui/shell/app_navigator.h"

#include <QQuickItem>

namespace {
// Remembers what the dialog asked of the platform.
class FakeUrlOpener final : public UrlOpener {
public:
    // What canLaunch() answers. init() sets it back to true, and the "cannot open" row turns it
    // off before the dialog is opened.
    bool canLaunchAnswer = true;
    // Kept apart from `launched`, so a test can tell a page that was asked about and refused from
    // one that was opened.
    QList<QUrl> asked;
    QList<QUrl> launched;

    bool canLaunch(const QUrl &url) override
    {
        // Recorded before the answer is given, so a refused page is in the list too.
        asked << url;
        return canLaunchAnswer;
    }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
};
} // namespace

// The consent dialog on the real root, with a phone's platform family.
class TestLicenseDialog : public QObject {
    Q_OBJECT

private:
    // One harness serves all the tests, so a test that leaves a route open or the window resized
    // would hand that on to the next one.
    std::unique_ptr<UiHarness> m_ui;
    QTemporaryDir m_prefsDir;
    // Not owned: PlatformServices takes the opener in initTestCase(), and this pointer is kept to
    // set its answer and read its lists.
    FakeUrlOpener *m_opener = nullptr;
    QStringList m_log;
    int m_logListener = -1;

    QQuickItem *item(const char *name) const { return m_ui->find(QString::fromLatin1(name)); }

    // Opens the preferences store again from its file, as the next start of the app does.
    void restart()
    {
        // The factory captures the path by value, because it can be called after this method has
        // returned.
        const QString prefs = m_prefsDir.filePath(QStringLiteral("prefs.ini"));
        SpUtil::resetForTesting();
        SpUtil::setStoreFactory([prefs] { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); });
        // Asked for last, when the factory for the test's own file is in place.
        SpUtil::getInstance();
    }

    // Shows the dialog and waits until its body has been laid out.
    void openDialog()
    {
        m_ui->openLicenseDialog();
        // The item is looked up anew on each try, since it may not exist yet. A height above zero
        // matters to pointOnLink(), which works from the laid-out sizes.
        QTRY_VERIFY(item("licenseDialogBody") && item("licenseDialogBody")->height() > 0);
    }

    bool dialogShown() const { return AppNavigator::key().topRouteName() == QStringLiteral("licenseDialog"); }

    // A point of the agreement paragraph that lies on the given link, with the body
    // scrolled to its end, where the paragraph is.
    QPoint pointOnLink(const QString &link) const
    {
        QQuickItem *body = item("licenseDialogBody");
        // The furthest scroll position is the content height less the visible height: content of
        // 500 in a body of 300 gives 200. Content shorter than the body would give a negative
        // number, which qMax turns into 0.
        body->setProperty("contentY", qMax(0.0, body->property("contentHeight").toReal() - body->height()));
        QQuickItem *paragraph = item("licenseAgreement");
        // Probes a grid of points 4 pixels apart, row by row from (2, 2), and stops at the first
        // one on the link. The link's place depends on font, language and line breaks, so it is
        // searched for rather than written down.
        for (int y = 2; y < paragraph->height(); y += 4) {
            for (int x = 2; x < paragraph->width(); x += 4) {
                QString found;
                // The coordinates are passed as qreal to match the signature of the text item's
                // linkAt(); invokeMethod() finds a method by its exact argument types.
                QMetaObject::invokeMethod(
                    paragraph, "linkAt", Q_RETURN_ARG(QString, found), Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (found == link)
                    return paragraph->mapToScene(QPointF(x, y)).toPoint();
            }
        }
        // A null point means that the link was not found, which the caller has to check before
        // clicking.
        return {};
    }

private slots:
    void initTestCase()
    {
        auto opener = std::make_unique<FakeUrlOpener>();
        // Taken before the move below, which leaves `opener` empty.
        m_opener = opener.get();
        PlatformServices::setUrlOpener(std::move(opener));
        m_ui = std::make_unique<UiHarness>();
        // The size that aSmallWindowScrollsTheBodyAndKeepsTheButtons() goes back to at its end.
        m_ui->window()->resize(390, 844);
        m_ui->show();
        Logger::setThreshold(LogLevel::All);
        // A record without a message adds an empty string, so it still counts where a test
        // compares the whole log.
        m_logListener
            = Logger::subscribe([this](const LogRecord &record) { m_log << record.message.value_or(QString()); });
    }

    void cleanupTestCase()
    {
        // The listener captured `this`, so it must not outlive the test object.
        Logger::unsubscribe(m_logListener);
        setOsOverride(std::nullopt);
    }

    void init()
    {
        // The file goes before the store is opened again, so that each test starts with no answer
        // stored.
        QFile::remove(m_prefsDir.filePath(QStringLiteral("prefs.ini")));
        restart();
        setOsOverride(PlatformOs::Android);
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        m_opener->canLaunchAnswer = true;
        m_opener->asked.clear();
        m_opener->launched.clear();
        // Cleared last, so that lines logged by the steps above do not reach tests that compare
        // the whole log.
        m_log.clear();
    }

    void cleanup()
    {
        // Popping takes the route away, but the dialog's item can outlast it; the next test would
        // otherwise find the old item by its name.
        while (NavigatorUtil::pop()) { }
        QTRY_VERIFY(!item("licenseDialog"));
    }

    void firstPhoneStartShowsTheDialog()
    {
        openDialog();
        QVERIFY(dialogShown());
        QCOMPARE(m_log, QStringList { QStringLiteral("isContainsKey: false") });
        QCOMPARE(item("licenseDialogTitle")->property("text").toString(), QStringLiteral("Terms and Conditions"));
        QCOMPARE(item("licensePermission_0")->property("text").toString(),
            QStringLiteral("1. In order to use the Sentry Service, Quillmar needs access to your Internet. "
                           "(android.permission.INTERNET)"));
        // Numbered from zero, so this is the fourth and last line of the Android list.
        QVERIFY(item("licensePermission_3"));
        QCOMPARE(item("licenseCancel")->property("text").toString(), QStringLiteral("Cancel"));

        SteppedClock clock;
        clock.take();
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Lets the animations run on before the check, so that a dialog closing because of the
        // click would be noticed.
        clock.playThrough();
        clock.release();
        QVERIFY(dialogShown());
    }

    void desktopFamilyNeverShowsIt_data()
    {
        QTest::addColumn<PlatformOs>("os");
        QTest::newRow("linux") << PlatformOs::Linux;
        QTest::newRow("windows") << PlatformOs::Windows;
        QTest::newRow("macos") << PlatformOs::MacOS;
    }

    void desktopFamilyNeverShowsIt()
    {
        QFETCH(PlatformOs, os);
        setOsOverride(os);
        m_ui->openLicenseDialog();
        QCOMPARE(AppNavigator::key().routeNames(), QStringList { "home" });
        // The expected value is an optional that holds false: the store answered, and the key is
        // not there. An empty optional would fail.
        QCOMPARE(SpUtil::containsKey(kLicenseBoolKey), std::optional<bool>(false));
    }

    // Asked for again while it is up (the home screen asks after its first frame), the
    // dialog stays one question, and one answer ends it.
    void oneQuestionAtATime_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("agree") << "licenseAgree";
        QTest::newRow("cancel") << "licenseCancel";
    }

    void oneQuestionAtATime()
    {
        QFETCH(QString, answer);
        openDialog();
        m_ui->openLicenseDialog();
        // The inner parentheses are needed: the preprocessor would take the comma between the
        // braces as one between macro arguments.
        QCOMPARE(AppNavigator::key().routeNames(), (QStringList { "home", "licenseDialog" }));
        UiHarness::clickItem(m_ui->find(answer));
        QCOMPARE(AppNavigator::key().routeNames(), QStringList { "home" });
        QTRY_VERIFY(!item("licenseDialog"));
    }

    void theAnswerDecidesTheNextStart_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::newRow("agree") << "licenseAgree" << std::optional<bool>(true);
        QTest::newRow("cancel") << "licenseCancel" << std::optional<bool>(false);
        // No button name stands for the Escape key, and an empty optional for nothing written.
        QTest::newRow("back action") << "" << std::optional<bool>();
    }

    void theAnswerDecidesTheNextStart()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<bool>, stored);
        openDialog();
        if (answer.isEmpty())
            QTest::keyClick(m_ui->window(), Qt::Key_Escape);
        else
            UiHarness::clickItem(m_ui->find(answer));
        QTRY_COMPARE(AppNavigator::key().routeNames(), QStringList { "home" });

        restart();
        QSettings file(m_prefsDir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        // Cancel stores false while the back action stores nothing, so the key's presence is
        // checked apart from its value.
        QCOMPARE(file.contains(kLicenseBoolKey), stored.has_value());
        if (stored)
            QCOMPARE(file.value(kLicenseBoolKey).toBool(), *stored);

        m_log.clear();
        m_ui->openLicenseDialog();
        // An answer of either kind keeps the dialog away; it comes again only when none was
        // stored.
        QCOMPARE(dialogShown(), !stored.has_value());
        // `stored` is tested here for holding a value, not for the value itself: the cancel row
        // holds false and still expects "isContainsKey: true".
        QCOMPARE(m_log, QStringList { QStringLiteral("isContainsKey: ") + (stored ? "true" : "false") });
    }

    void linksOpenTheLegalPagesOfTheLanguageAtOpening_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("canLaunch");
        QTest::addColumn<QString>("page");
        QTest::newRow("italian privacy") << "it"
                                         << "privacy" << true << "it/legal/privacy/";
        QTest::newRow("chinese terms") << "zh"
                                       << "terms" << true << "zh/legal/terms-of-use/";
        QTest::newRow("cannot open") << "en"
                                     << "privacy" << false << "en/legal/privacy/";
    }

    void linksOpenTheLegalPagesOfTheLanguageAtOpening()
    {
        QFETCH(QString, language);
        QFETCH(QString, link);
        QFETCH(bool, canLaunch);
        QFETCH(QString, page);
        m_opener->canLaunchAnswer = canLaunch;
        LocaleSettings::instance().setLocaleRaw(language);
        openDialog();
        // Read before the language changes, to be compared again after the click.
        const QString title = item("licenseDialogTitle")->property("text").toString();
        // The dialog keeps what it took at opening, even when the language changes behind it.
        LocaleSettings::instance().setLocaleRaw(
            language == QStringLiteral("en") ? QStringLiteral("zh") : QStringLiteral("en"));

        const QPoint point = pointOnLink(link);
        QVERIFY(!point.isNull());
        QTest::mouseClick(m_ui->window(), Qt::LeftButton, Qt::NoModifier, point);
        const QUrl expected(QmEnv::websiteRoot() + page);
        // One click asks about exactly one page, even when the platform then refuses to open it.
        QCOMPARE(m_opener->asked, QList<QUrl> { expected });
        QCOMPARE(m_opener->launched, canLaunch ? QList<QUrl> { expected } : QList<QUrl> {});
        QVERIFY(dialogShown());
        QCOMPARE(item("licenseDialogTitle")->property("text").toString(), title);
    }

    void permissionLinesFollowThePlatform_data()
    {
        QTest::addColumn<PlatformOs>("os");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("android")
            << PlatformOs::Android << 4
            << "4. In order to add watermarks to your images, Quillmar needs access to your Photos. "
               "(android.permission.READ_MEDIA_IMAGES)";
        QTest::newRow("ios") << PlatformOs::IOS << 1
                             << "1. In order to add watermarks to your images, Quillmar needs access to your Photos. "
                                "(NSPhotoLibraryUsageDescription)";
        QTest::newRow("linux") << PlatformOs::Linux << 0 << "";
    }

    void permissionLinesFollowThePlatform()
    {
        QFETCH(PlatformOs, os);
        QFETCH(int, count);
        QFETCH(QString, last);
        const auto texts = Translations::build(AppLocale::en);
        // The platform is passed in, so the Android override set by init() plays no part here.
        const QStringList lines
            = LicenseDialog::permissionLines(texts->dialogs().licenseDialog(), QStringLiteral("Quillmar"), os);
        QCOMPARE(lines.size(), count);
        // With no lines this is value(-1), which gives an empty string where at() would assert,
        // and so matches the Linux row.
        QCOMPARE(lines.value(count - 1), last);
    }

    void aSmallWindowScrollsTheBodyAndKeepsTheButtons()
    {
        m_ui->window()->resize(390, 420);
        openDialog();
        QQuickItem *body = item("licenseDialogBody");
        // At most 40 % of the window height, here 168 pixels.
        QVERIFY(body->height() <= 420 * 0.4);
        QVERIFY(body->property("contentHeight").toReal() > body->height());
        const QRectF agree = item("licenseAgree")->mapRectToScene(QRectF(0, 0, 1, 1));
        QVERIFY(agree.bottom() < 420);
        QVERIFY(item("licenseDialogTitle")->mapToScene(QPointF(0, 0)).y() >= 0);
        m_ui->window()->resize(390, 844);
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestLicenseDialog)
#include "tst_license_dialog.moc"
