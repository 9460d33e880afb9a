// SPDX-License-Identifier: MIT
#include "controllers/settings_controller.h"
#include "registry/instance_registry.h"
#include "settings/theme_storage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString storedValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

QString storedMode(const QString &path) { return storedValue(path, QStringLiteral("themeMode")); }
} // namespace

// The controller as the app uses it: opened container, registry, first lookup.
class TestSettingsController : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_documents;

    SettingsController &startApp(const QString &containerName = QStringLiteral("Quillmar"))
    {
        ThemeStorage::open(containerName, m_documents.path());
        SettingsController::registerLazily();
        return SettingsController::instance();
    }

    void writeMain(const QByteArray &bytes)
    {
        QFile file(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.gs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void init()
    {
        QDir(m_documents.path()).removeRecursively();
        QDir().mkpath(m_documents.path());
    }
    void cleanup() { ThemeStorage::closeForTesting(); }

    void firstRunIsAutomatic()
    {
        auto &controller = startApp();
        QCOMPARE(controller.themeMode(), SettingsController::System);
        QVERIFY(QFile::exists(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.gs"))));
    }

    void storedTextIsReadOnFirstLookup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << QByteArray(R"({"themeMode":"dark"})") << int(SettingsController::Dark);
        QTest::newRow("capital Dark") << QByteArray(R"({"themeMode":"Dark"})") << int(SettingsController::System);
        QTest::newRow("not text") << QByteArray(R"({"themeMode":3})") << int(SettingsController::System);
    }
    void storedTextIsReadOnFirstLookup()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        writeMain(content);
        QCOMPARE(int(startApp().themeMode()), mode);
    }

    void aSwitchSurvivesARestartAndAutomaticIsStoredAsSystem()
    {
        startApp().switchThemeMode(SettingsController::Light);
        ThemeStorage::closeForTesting(); // waits for the file updates, like a process exit would
        QCOMPARE(startApp().themeMode(), SettingsController::Light);

        SettingsController::instance().switchThemeMode(SettingsController::System);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QStringLiteral("system"));
    }

    void twoQuickSwitchesLeaveTheLaterInBothFiles()
    {
        auto &controller = startApp();
        QSignalSpy changes(&controller, &SettingsController::themeModeChanged);
        controller.switchThemeMode(SettingsController::Light);
        controller.switchThemeMode(SettingsController::Dark);
        controller.switchThemeMode(SettingsController::Dark); // no change, no signal
        QCOMPARE(changes.count(), 2);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QStringLiteral("dark"));
        QCOMPARE(storedMode(ThemeStorage::container().backupFilePath()), QStringLiteral("dark"));
    }

    // The backup's mode applies at once; the damaged main file stays as it is until the
    // user changes the mode, and is then kept aside while a whole one is written.
    void brokenMainWithGoodBackupIsRepairedOnTheNextChange()
    {
        writeMain("{\"themeMode\":");
        QFile backup(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.bak")));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write(R"({"themeMode":"light"})");
        backup.close();
        SettingsController &controller = startApp();
        QCOMPARE(controller.themeMode(), SettingsController::Light);
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QString());

        controller.switchThemeMode(SettingsController::Dark);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QStringLiteral("dark"));
        QFile damaged(ThemeStorage::container().mainFilePath() + QStringLiteral(".damaged"));
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QCOMPARE(damaged.readAll(), QByteArray("{\"themeMode\":"));
    }

    void storedSaveFormatIsReadOnFirstLookup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("outputKind");
        QTest::newRow("first run") << QByteArray("{}") << int(SettingsController::Png) << int(OutputFormat::Kind::Png);
        QTest::newRow("jpeg") << QByteArray(R"({"saveFormat":"jpeg"})") << int(SettingsController::Jpeg)
                              << int(OutputFormat::Kind::Jpeg);
        QTest::newRow("png") << QByteArray(R"({"saveFormat":"png","themeMode":"dark"})") << int(SettingsController::Png)
                             << int(OutputFormat::Kind::Png);
        QTest::newRow("unknown format") << QByteArray(R"({"saveFormat":"gif"})") << int(SettingsController::Png)
                                        << int(OutputFormat::Kind::Png);
        QTest::newRow("not text") << QByteArray(R"({"saveFormat":1})") << int(SettingsController::Png)
                                  << int(OutputFormat::Kind::Png);
    }
    void storedSaveFormatIsReadOnFirstLookup()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QFETCH(int, outputKind);
        writeMain(content);
        const SettingsController &controller = startApp();
        QCOMPARE(int(controller.saveFormat()), format);
        QCOMPARE(int(controller.outputFormat().kind), outputKind);
        QCOMPARE(controller.outputFormat().quality, kDefaultLossyQuality);
    }

    // The save format is kept beside the theme mode, and neither switch disturbs the other.
    void saveFormatSurvivesARestartBesideTheThemeMode()
    {
        SettingsController &controller = startApp();
        QSignalSpy changes(&controller, &SettingsController::saveFormatChanged);
        controller.switchThemeMode(SettingsController::Dark);
        controller.switchSaveFormat(SettingsController::Jpeg);
        controller.switchSaveFormat(SettingsController::Jpeg); // no change, no signal
        QCOMPARE(changes.count(), 1);
        ThemeStorage::closeForTesting();

        SettingsController &restarted = startApp();
        QCOMPARE(restarted.saveFormat(), SettingsController::Jpeg);
        QCOMPARE(restarted.themeMode(), SettingsController::Dark);

        restarted.switchSaveFormat(SettingsController::Png);
        ThemeStorage::container().waitForWrites();
        const QString main = ThemeStorage::container().mainFilePath();
        QCOMPARE(storedValue(main, QStringLiteral("saveFormat")), QStringLiteral("png"));
        QCOMPARE(storedMode(main), QStringLiteral("dark"));
        QCOMPARE(storedValue(ThemeStorage::container().backupFilePath(), QStringLiteral("saveFormat")), QStringLiteral("png"));
    }

    void proFlavourUsesItsOwnContainer()
    {
        startApp(QStringLiteral("QuillmarPro")).switchThemeMode(SettingsController::Dark);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(QDir(m_documents.path()).filePath(QStringLiteral("QuillmarPro.gs"))), QStringLiteral("dark"));
        QVERIFY(!QFile::exists(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.gs"))));
    }
};

QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
