// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"
#include "base/constants/qm_env.h"
#include "base/runtime/app_manager.h"
#include "core/runtime/app_config.h"

#include <QTest>

// The version, the build values, the configuration and the platform override are state shared by
// the whole process. Each test therefore sets what it needs before it reads, and the platform test
// clears its override again.
class TestAppInfo : public QObject {
    Q_OBJECT

private slots:
    void appVersionJoinsVersionAndBuildNumber()
    {
        AppManager::instance().version = QStringLiteral("2.0.0");
        AppManager::instance().buildNumber = QStringLiteral("5");
        QCOMPARE(appVersion(), QStringLiteral("2.0.0+5"));
    }

    void initAppReadsTheBuildsVersion()
    {
        initApp();
        QVERIFY(!AppManager::instance().version.isEmpty());
        // The expected text is built from the same fields, so the test holds whatever version the
        // build carries.
        QCOMPARE(appVersion(), AppManager::instance().version + QLatin1Char('+') + AppManager::instance().buildNumber);
    }

    void gitCommitShownOnlyForANonBlankRevision_data()
    {
        QTest::addColumn<QString>("sha");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("shortSha");
        QTest::newRow("empty") << QString() << false << QString();
        // A blank revision is not shown, yet its short form comes back untrimmed.
        QTest::newRow("spaces") << QStringLiteral("   ") << false << QStringLiteral("   ");
        QTest::newRow("tab and newline") << QStringLiteral("\t\n") << false << QStringLiteral("\t\n");
        QTest::newRow("short") << QStringLiteral("abc12") << true << QStringLiteral("abc12");
        // The short form is the first 8 of the 40 characters; the 5 characters of the row before
        // are returned whole.
        QTest::newRow("full") << QStringLiteral("0123456789abcdef0123456789abcdef01234567") << true
                              << QStringLiteral("01234567");
    }
    void gitCommitShownOnlyForANonBlankRevision()
    {
        QFETCH(QString, sha);
        QFETCH(bool, shown);
        QFETCH(QString, shortSha);
        // The first argument is the endpoint key and the second the revision. A test leaves the
        // one it does not look at empty.
        QmEnv::overrideForTesting(QString(), sha);
        QCOMPARE(QmEnv::gitCommitShown(), shown);
        QCOMPARE(QmEnv::gitCommitShort(), shortSha);
    }

    void sentryEnabledFollowsTheEndpointKey()
    {
        // A key made of spaces counts as no key.
        QmEnv::overrideForTesting(QStringLiteral("  "), QString());
        QVERIFY(!QmEnv::sentryEnabled());
        QmEnv::overrideForTesting(QStringLiteral("https://key@example.invalid/1"), QString());
        QVERIFY(QmEnv::sentryEnabled());
    }

    void flavorTextAndSharedConfig()
    {
        QCOMPARE(flavorText(Flavor::free), QStringLiteral("Flavor.free"));
        QCOMPARE(flavorText(Flavor::pro), QStringLiteral("Flavor.pro"));
        // create() has to come first, as shared() returns the configuration it set up.
        AppConfig::create(Flavor::pro);
        QCOMPARE(AppConfig::shared().flavor, Flavor::pro);
    }

    void platformFamilyFollowsTheOverride_data()
    {
        QTest::addColumn<int>("os");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("linux") << int(PlatformOs::Linux) << false;
        QTest::newRow("windows") << int(PlatformOs::Windows) << false;
        QTest::newRow("macos") << int(PlatformOs::MacOS) << false;
        QTest::newRow("android") << int(PlatformOs::Android) << true;
        QTest::newRow("ios") << int(PlatformOs::IOS) << true;
    }
    void platformFamilyFollowsTheOverride()
    {
        QFETCH(int, os);
        QFETCH(bool, mobile);
        // The override stands in for the real system, so all five rows can run on one machine.
        setOsOverride(static_cast<PlatformOs>(os));
        QCOMPARE(isMobile(), mobile);
        QCOMPARE(isDesktop(), !mobile);
        // Clears the override, so that it does not carry over into whatever runs next.
        setOsOverride(std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_app_info.moc"
