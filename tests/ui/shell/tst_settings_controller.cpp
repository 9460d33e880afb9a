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
QString storedMode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("themeMode")).toString();
}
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
