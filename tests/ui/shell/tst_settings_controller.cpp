// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"
#include "core/registry/instance_registry.h"
#include "core/settings/theme_storage.h"
#include "core/utils/sp_util.h"
#include "ui/settings/settings_controller.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Checks what the settings controller remembers, by running it on files in a temporary directory
// and reading those files back. startApp() plays the start of the process and closing ThemeStorage
// plays its end. Values are read on the controller's first lookup, so a test puts its files in
// place before startApp(). The theme file is updated in the background, so waitForWrites() or
// closing the container comes before a look at its new content. The helpers here parse the JSON
// themselves, so a check of a file does not lean on the controller's own reading.
QString storedValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    // A key that is absent or not text, or a file that does not parse, gives an empty string, so
    // these cases can be told from a file that would not open.
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

QString storedMode(const QString &path) { return storedValue(path, QStringLiteral("themeMode")); }

// Unlike storedValue(), this gives the same empty object for a file that will not open and for one
// without keys, so contains() is false for both.
QJsonObject storedObject(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The remembered settings, each changed away from its default and read back.
enum class Setting { themeMode, saveFormat, outputSize, consent };

// The counterpart of isDefault(): each case picks a value that isDefault() does not accept. A new
// Setting needs a case in both, and a row in the restart test.
void changeFromDefault(SettingsController &settings, Setting setting)
{
    switch (setting) {
    case Setting::themeMode:
        settings.switchThemeMode(ThemeMode::Dark);
        break;
    case Setting::saveFormat:
        settings.switchSaveFormat(SaveFormat::Jpeg);
        break;
    case Setting::outputSize:
        settings.switchOutputSize(OutputSize::Email);
        break;
    case Setting::consent:
        settings.answerConsent(false); // declining is an answer too
        break;
    }
}

bool isDefault(const SettingsController &settings, Setting setting)
{
    switch (setting) {
    case Setting::themeMode:
        return settings.themeMode() == ThemeMode::System;
    case Setting::saveFormat:
        return settings.saveFormat() == SaveFormat::Png;
    case Setting::outputSize:
        return settings.outputSize() == OutputSize::Original;
    case Setting::consent:
        // The default is having no answer at all. Which answer was given does not matter here, so
        // a refusal counts as changed.
        return !settings.consentAnswered();
    }
    // Reached only by a value outside the enumerators; with it, every path returns.
    return false;
}
} // namespace

// A test data column needs a type known to the meta-object system. The macro has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Setting)

// The controller as the app uses it: opened container, registry, first lookup.
class TestSettingsController : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run, so the paths stay the same across restarts within a
    // test; init() empties it between tests.
    QTemporaryDir m_documents;

    QString preferencesPath() const { return QDir(m_documents.path()).filePath(QStringLiteral("prefs.ini")); }

    // Plays one start on whatever files the directory holds. A test that plays a second start
    // closes ThemeStorage first; the preferences side is reset here.
    SettingsController &startApp(const QString &containerName = QStringLiteral("Quillmar"))
    {
        SpUtil::resetForTesting();
        const QString preferences = preferencesPath();
        // The path is captured by value because the factory can outlive this call, and a reference
        // to the local would then dangle.
        SpUtil::setStoreFactory(
            [preferences] { return std::make_unique<QSettings>(preferences, QSettings::IniFormat); });
        // The store is asked for only to have it opened now, so that a damaged file throws here,
        // where it is caught, before the controller is looked up.
        try {
            SpUtil::getInstance();
        } catch (const std::exception &) {
            // As at start-up: a damaged store stays closed and the defaults apply.
        }
        // The order matters from here on: the container has to be open and the controller
        // registered before instance() builds it from the stored values.
        ThemeStorage::open(containerName, m_documents.path());
        SettingsController::registerLazily();
        return SettingsController::instance();
    }

    // Puts a theme file in place under the name the default container uses. QVERIFY returns only
    // from this helper: if the file cannot be opened the test is marked as failed, but the caller
    // goes on.
    void writeMain(const QByteArray &bytes)
    {
        QFile file(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.gs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // Runs before each test and each data row. removeRecursively() takes away the directory itself
    // too, so it has to be made again.
    void init()
    {
        QDir(m_documents.path()).removeRecursively();
        QDir().mkpath(m_documents.path());
    }
    // Runs after a failed test as well, so no open store reaches the next one. Closing the
    // container waits for its file updates, so none of them lands in the directory after init()
    // has emptied it.
    void cleanup()
    {
        ThemeStorage::closeForTesting();
        SpUtil::resetForTesting();
    }

    // Closing both stores stands for the end of the process: the next lookup builds a new
    // object from the files alone.
    void everySettingSurvivesARestart_data()
    {
        QTest::addColumn<Setting>("setting");
        QTest::newRow("theme mode") << Setting::themeMode;
        QTest::newRow("save format") << Setting::saveFormat;
        QTest::newRow("output size") << Setting::outputSize;
        QTest::newRow("consent") << Setting::consent;
    }
    void everySettingSurvivesARestart()
    {
        QFETCH(Setting, setting);
        SettingsController &settings = startApp();
        // Without this, a setting that did not begin at its default would pass the last check even
        // if nothing had been stored.
        QVERIFY(isDefault(settings, setting));
        changeFromDefault(settings, setting);
        QVERIFY(!isDefault(settings, setting));
        ThemeStorage::closeForTesting();
        QVERIFY(!isDefault(startApp(), setting));
    }

    // Files exactly as the version before this object wrote them.
    void earlierFilesLoadUnchanged()
    {
        // None of the three stored values is a default, so a file that was not read cannot pass
        // unnoticed: light is not System, jpeg is not Png, and the consent counts as answered.
        writeMain(R"({"saveFormat":"jpeg","themeMode":"light"})");
        QFile preferences(preferencesPath());
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        preferences.write("[General]\nLICENSE_BOOL_KEY=true\n");
        // Closed by hand because QFile buffers its writes, and its destructor would run only after
        // startApp() had read the file.
        preferences.close();

        const SettingsController &settings = startApp();
        QCOMPARE(settings.themeMode(), ThemeMode::Light);
        QCOMPARE(settings.saveFormat(), SaveFormat::Jpeg);
        QVERIFY(settings.consentAnswered());
    }

    void damagedPreferencesReadAsNotAnsweredAndStayUntouched()
    {
        // The section header lacks its closing bracket. That is the damage; the key below it is
        // whole and would otherwise read as an answer.
        const QByteArray damaged("[General\nLICENSE_BOOL_KEY=true\n");
        QFile preferences(preferencesPath());
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        preferences.write(damaged);
        preferences.close();

        SettingsController &settings = startApp();
        QVERIFY(!settings.consentAnswered());
        QSignalSpy answered(&settings, &SettingsController::consentAnsweredChanged);
        settings.answerConsent(true); // nowhere to keep it: still not answered, no change told
        QVERIFY(!settings.consentAnswered());
        QCOMPARE(answered.count(), 0);
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QCOMPARE(preferences.readAll(), damaged);
    }

    // A damaged preferences file is never written; a choice kept there goes to the theme
    // file instead, as in earlier versions, so it is still remembered.
    void damagedPreferencesKeepTheSaveFormatInTheThemeFile()
    {
        const QByteArray damaged("[General\nsaveFormat=png\n");
        QFile preferences(preferencesPath());
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        preferences.write(damaged);
        preferences.close();

        SettingsController &settings = startApp();
        // Jpeg is neither the default nor the png in the damaged file, so finding jpeg in the
        // theme file can only be the work of this switch.
        settings.switchSaveFormat(SaveFormat::Jpeg);
        QCOMPARE(settings.saveFormat(), SaveFormat::Jpeg);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedValue(ThemeStorage::container().mainFilePath(), QStringLiteral("saveFormat")),
            QStringLiteral("jpeg"));
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QCOMPARE(preferences.readAll(), damaged);
    }

    // The signal tells of the step from not answered to answered, which happens once. The second
    // answer changes only the stored value.
    void answeringTellsOnlyTheFirstTime()
    {
        SettingsController &settings = startApp();
        QSignalSpy answered(&settings, &SettingsController::consentAnsweredChanged);
        settings.answerConsent(true);
        settings.answerConsent(false);
        QCOMPARE(answered.count(), 1);
        QVERIFY(settings.consentAnswered());
        // QSettings objects on the same file share their data within a process, so this one sees
        // the answer even before it reaches the disk.
        QSettings file(preferencesPath(), QSettings::IniFormat);
        QCOMPARE(file.value(kLicenseBoolKey), QVariant(false)); // the later answer is kept
    }

    // The language is the current table's, whoever changed it, and is not written anywhere.
    void languageFollowsTheCurrentTable()
    {
        SettingsController &settings = startApp();
        // Sets a known language before the spy is made. The two changes counted below are en to it
        // and it to zh; the empty choice adds none.
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("en"));
        QSignalSpy changes(&settings, &SettingsController::languageChanged);

        settings.setLanguage(QStringLiteral("it"));
        QCOMPARE(LocaleSettings::instance().currentLocale(), AppLocale::it);
        QCOMPARE(settings.language(), QStringLiteral("it"));
        settings.setLanguage(QString()); // no choice
        QCOMPARE(settings.language(), QStringLiteral("it"));
        LocaleSettings::instance().setLocaleRaw(QStringLiteral("zh"));
        QCOMPARE(settings.language(), QStringLiteral("zh"));
        QCOMPARE(changes.count(), 2);

        ThemeStorage::container().waitForWrites();
        // The empty string means that the file was opened and has no such key. A file that would
        // not open gives a different text and fails the check.
        QCOMPARE(storedValue(ThemeStorage::container().mainFilePath(), QStringLiteral("language")), QString());
        QVERIFY(!QSettings(preferencesPath(), QSettings::IniFormat).contains(QStringLiteral("language")));
    }

    void firstRunIsAutomatic()
    {
        auto &controller = startApp();
        QCOMPARE(controller.themeMode(), ThemeMode::System);
        // There is no wait before this check: opening the container has to create the main file by
        // itself, before any setting is changed.
        QVERIFY(QFile::exists(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.gs"))));
    }

    void storedTextIsReadOnFirstLookup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << QByteArray(R"({"themeMode":"dark"})") << int(ThemeMode::Dark);
        // Only the exact lower-case text counts. Other capitals or another JSON type fall back to
        // System instead of failing.
        QTest::newRow("capital Dark") << QByteArray(R"({"themeMode":"Dark"})") << int(ThemeMode::System);
        QTest::newRow("not text") << QByteArray(R"({"themeMode":3})") << int(ThemeMode::System);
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
        startApp().switchThemeMode(ThemeMode::Light);
        ThemeStorage::closeForTesting(); // waits for the file updates, like a process exit would
        QCOMPARE(startApp().themeMode(), ThemeMode::Light);

        // Going back to the default is written out as a text; the key is not simply dropped.
        SettingsController::instance().switchThemeMode(ThemeMode::System);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QStringLiteral("system"));
    }

    // Nothing waits between the switches, so an update that landed out of order would leave light
    // in one of the files. System to Light and Light to Dark make the two signals.
    void twoQuickSwitchesLeaveTheLaterInBothFiles()
    {
        auto &controller = startApp();
        QSignalSpy changes(&controller, &SettingsController::themeModeChanged);
        controller.switchThemeMode(ThemeMode::Light);
        controller.switchThemeMode(ThemeMode::Dark);
        controller.switchThemeMode(ThemeMode::Dark); // no change, no signal
        QCOMPARE(changes.count(), 2);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QStringLiteral("dark"));
        QCOMPARE(storedMode(ThemeStorage::container().backupFilePath()), QStringLiteral("dark"));
    }

    // The backup's mode applies at once; the damaged main file stays as it is until the
    // user changes the mode, and is then kept aside while a whole one is written.
    void brokenMainWithGoodBackupIsRepairedOnTheNextChange()
    {
        // Cut off after the colon, so it is not valid JSON. The same bytes are looked for again in
        // the file kept aside.
        writeMain("{\"themeMode\":");
        QFile backup(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.bak")));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write(R"({"themeMode":"light"})");
        backup.close();
        SettingsController &controller = startApp();
        QCOMPARE(controller.themeMode(), ThemeMode::Light);
        // The empty string shows that the main file still yields no mode: the start took light
        // from the backup without writing it here.
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QString());

        controller.switchThemeMode(ThemeMode::Dark);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(storedMode(ThemeStorage::container().mainFilePath()), QStringLiteral("dark"));
        // The damaged file is kept beside the main one, with the suffix added to the full name:
        // Quillmar.gs.damaged.
        QFile damaged(ThemeStorage::container().mainFilePath() + QStringLiteral(".damaged"));
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        QCOMPARE(damaged.readAll(), QByteArray("{\"themeMode\":"));
    }

    // The stored format and size, as the Save job encodes with them.
    void storedOutputChoicesAreReadOnFirstLookup_data()
    {
        // format is the controller's own choice; outputKind and longEdge are what outputFormat()
        // makes of the stored format and size. A longEdge of 0 goes with the original size.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("outputKind");
        QTest::addColumn<int>("longEdge");
        const auto png = int(OutputFormat::Kind::Png);
        QTest::newRow("first run") << QByteArray("{}") << int(SaveFormat::Png) << png << 0;
        QTest::newRow("jpeg") << QByteArray(R"({"saveFormat":"jpeg"})") << int(SaveFormat::Jpeg)
                              << int(OutputFormat::Kind::Jpeg) << 0;
        QTest::newRow("pdf") << QByteArray(R"({"saveFormat":"pdf"})") << int(SaveFormat::Pdf)
                             << int(OutputFormat::Kind::Pdf) << 0;
        QTest::newRow("png") << QByteArray(R"({"saveFormat":"png","themeMode":"dark"})") << int(SaveFormat::Png) << png
                             << 0;
        QTest::newRow("unknown format") << QByteArray(R"({"saveFormat":"gif"})") << int(SaveFormat::Png) << png << 0;
        QTest::newRow("not text") << QByteArray(R"({"saveFormat":1})") << int(SaveFormat::Png) << png << 0;
        QTest::newRow("large") << QByteArray(R"({"outputSize":"large"})") << int(SaveFormat::Png) << png
                               << kLargeLongEdge;
        // The two choices do not affect each other: the size sets the long edge and the format
        // sets the kind.
        QTest::newRow("for e-mail, as JPEG")
            << QByteArray(R"({"outputSize":"email","saveFormat":"jpeg"})") << int(SaveFormat::Jpeg)
            << int(OutputFormat::Kind::Jpeg) << kEmailLongEdge;
        QTest::newRow("original") << QByteArray(R"({"outputSize":"original"})") << int(SaveFormat::Png) << png << 0;
        // Sizes are stored by name, so a number written as text is unknown and gives the original
        // size.
        QTest::newRow("unknown size") << QByteArray(R"({"outputSize":"1600"})") << int(SaveFormat::Png) << png << 0;
    }
    void storedOutputChoicesAreReadOnFirstLookup()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, format);
        QFETCH(int, outputKind);
        QFETCH(int, longEdge);
        writeMain(content);
        const SettingsController &controller = startApp();
        QCOMPARE(int(controller.saveFormat()), format);
        QCOMPARE(int(controller.outputFormat().kind), outputKind);
        // The quality does not depend on the stored choices: it is the same in every row, Png
        // included.
        QCOMPARE(controller.outputFormat().quality, kDefaultLossyQuality);
        QCOMPARE(controller.outputFormat().longEdge, longEdge);
    }

    // The save format is kept in the preferences store, the theme mode in the theme file,
    // and neither switch disturbs the other.
    void saveFormatSurvivesARestartBesideTheThemeMode()
    {
        SettingsController &controller = startApp();
        QSignalSpy changes(&controller, &SettingsController::saveFormatChanged);
        controller.switchThemeMode(ThemeMode::Dark);
        controller.switchSaveFormat(SaveFormat::Jpeg);
        controller.switchSaveFormat(SaveFormat::Jpeg); // no change, no signal
        QCOMPARE(changes.count(), 1);
        ThemeStorage::closeForTesting();

        SettingsController &restarted = startApp();
        QCOMPARE(restarted.saveFormat(), SaveFormat::Jpeg);
        QCOMPARE(restarted.themeMode(), ThemeMode::Dark);

        // Png is the default, but it has to be written all the same: a jpeg left in the store
        // would come back at the next start.
        restarted.switchSaveFormat(SaveFormat::Png);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(QSettings(preferencesPath(), QSettings::IniFormat).value(QStringLiteral("saveFormat")),
            QVariant(QStringLiteral("png")));
        const QString main = ThemeStorage::container().mainFilePath();
        QCOMPARE(storedMode(main), QStringLiteral("dark"));
        // Asks for the key itself, because storedValue() would also give an empty string for a
        // value that is not text.
        QVERIFY(!storedObject(main).contains(QStringLiteral("saveFormat")));
        QVERIFY(!storedObject(ThemeStorage::container().backupFilePath()).contains(QStringLiteral("saveFormat")));
    }

    // Earlier versions kept the save format in the theme file. It is read from there once,
    // moved to the preferences store, and taken out of the theme file; everything else in
    // that file stays. A text the preferences store already holds wins over the old place.
    void saveFormatMovesOutOfTheThemeFileOnce_data()
    {
        // An empty preferences column means that no such file is written. An invalid
        // storedPreference means that the start must not put the format into the preferences
        // store.
        QTest::addColumn<QByteArray>("themeFile");
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("leftInThemeFile");
        QTest::addColumn<QVariant>("storedPreference");
        QTest::newRow("jpeg moves") << QByteArray(R"({"saveFormat":"jpeg","themeMode":"light"})") << QByteArray()
                                    << int(SaveFormat::Jpeg) << false << QVariant(QStringLiteral("jpeg"));
        QTest::newRow("png moves") << QByteArray(R"({"saveFormat":"png","themeMode":"light"})") << QByteArray()
                                   << int(SaveFormat::Png) << false << QVariant(QStringLiteral("png"));
        // What moves is the stored text, not the format it was read as: gif counts as Png but
        // arrives in the preferences as gif.
        QTest::newRow("unknown text moves as it is")
            << QByteArray(R"({"saveFormat":"gif","themeMode":"light"})") << QByteArray() << int(SaveFormat::Png)
            << false << QVariant(QStringLiteral("gif"));
        // A number is no format text, so it is neither used nor moved: the default Png applies and
        // the key stays where it was.
        QTest::newRow("not text stays") << QByteArray(R"({"saveFormat":1,"themeMode":"light"})") << QByteArray()
                                        << int(SaveFormat::Png) << true << QVariant();
        // The two places disagree, and jpeg from the preferences is used. Nothing is moved, so the
        // old png stays in the theme file.
        QTest::newRow("preferences win") << QByteArray(R"({"saveFormat":"png","themeMode":"light"})")
                                         << QByteArray("[General]\nsaveFormat=jpeg\n") << int(SaveFormat::Jpeg) << true
                                         << QVariant(QStringLiteral("jpeg"));
        // With the store closed, the png in it is not seen. Jpeg comes from the theme file and has
        // to stay there, as there is nowhere to move it.
        QTest::newRow("damaged preferences: read, kept in place")
            << QByteArray(R"({"saveFormat":"jpeg","themeMode":"light"})") << QByteArray("[General\nsaveFormat=png\n")
            << int(SaveFormat::Jpeg) << true << QVariant();
    }
    void saveFormatMovesOutOfTheThemeFileOnce()
    {
        QFETCH(QByteArray, themeFile);
        QFETCH(QByteArray, preferences);
        QFETCH(int, format);
        QFETCH(bool, leftInThemeFile);
        QFETCH(QVariant, storedPreference);
        writeMain(themeFile);
        // The file object ends with this block, which puts its bytes on disk before startApp()
        // reads them.
        if (!preferences.isEmpty()) {
            QFile file(preferencesPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(preferences);
        }

        SettingsController &settings = startApp();
        QCOMPARE(int(settings.saveFormat()), format);
        QCOMPARE(settings.themeMode(), ThemeMode::Light);
        // The move is made by the start itself, so there can be a write to wait for although no
        // setting was switched.
        ThemeStorage::container().waitForWrites();
        const QString main = ThemeStorage::container().mainFilePath();
        QCOMPARE(storedObject(main).contains(QStringLiteral("saveFormat")), leftInThemeFile);
        QCOMPARE(storedMode(main), QStringLiteral("light"));
        if (storedPreference.isValid()) {
            QCOMPARE(QSettings(preferencesPath(), QSettings::IniFormat).value(QStringLiteral("saveFormat")),
                storedPreference);
        } else {
            // Nothing moved: a damaged store is left byte for byte, an empty one gets no key.
            QFile file(preferencesPath());
            // A file that will not open reads as empty bytes, which equals the empty column of the
            // row that had no preferences file. One comparison therefore serves both kinds of row.
            QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), preferences);
            // QSettings keeps a file it has parsed once for the rest of the process and would
            // not report the damage again, so a restart cannot be played here.
            if (!preferences.isEmpty())
                return;
        }

        // The next start reads the same choice, from wherever it now is.
        ThemeStorage::closeForTesting();
        // In the first row the first start found jpeg in the theme file. That key is gone by now,
        // so this start can only have it from the preferences.
        QCOMPARE(int(startApp().saveFormat()), format);
    }

    // The container name becomes the file name. The directory was empty before, so a Quillmar.gs
    // found at the end could only come from this start.
    void proFlavourUsesItsOwnContainer()
    {
        startApp(QStringLiteral("QuillmarPro")).switchThemeMode(ThemeMode::Dark);
        ThemeStorage::container().waitForWrites();
        QCOMPARE(
            storedMode(QDir(m_documents.path()).filePath(QStringLiteral("QuillmarPro.gs"))), QStringLiteral("dark"));
        QVERIFY(!QFile::exists(QDir(m_documents.path()).filePath(QStringLiteral("Quillmar.gs"))));
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
