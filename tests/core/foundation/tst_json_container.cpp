// SPDX-License-Identifier: MIT
#include "core/settings/json_container.h"
#include "core/settings/stored_choice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A missing or unreadable file gives empty bytes, so tests that must tell it from an empty file
// also check that it exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failing check here marks the test as failed but returns from this helper alone; the caller
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString storedMode(const QString &path)
{
    // Broken JSON, a missing key or a value that is not text all end as an empty string, since
    // each step falls back to an empty result.
    return QJsonDocument::fromJson(readFile(path)).object().value(QStringLiteral("themeMode")).toString();
}
} // namespace

// The container answers reads from content held in memory and stores changes in two files,
// Quillmar.gs and its backup Quillmar.bak. Most tests lay out those files first, open a container
// on the folder, change a setting and call waitForWrites() before they look at the bytes. That
// wait is needed because write() need not have reached the disk when it returns.
class TestJsonContainer : public QObject {
    Q_OBJECT

private slots:
    void firstRunCreatesTheDirectoryAndAnEmptyObject()
    {
        QTemporaryDir root;
        // Neither of the two folder levels exists yet, so opening has to create the whole path.
        const QString directory = root.filePath(QStringLiteral("Documents/nested"));
        JsonContainer container(QStringLiteral("Quillmar"), directory);
        QVERIFY(container.read(QStringLiteral("themeMode")).isUndefined());
        // Nothing was written and nothing waited for, so the file has to exist by the time the
        // container is open and read.
        QCOMPARE(readFile(QDir(directory).filePath(QStringLiteral("Quillmar.gs"))), QByteArray("{}"));
    }

    void laterWriteWinsInBothFiles()
    {
        QTemporaryDir root;
        JsonContainer container(QStringLiteral("Quillmar"), root.path());
        container.write(QStringLiteral("themeMode"), QStringLiteral("light"));
        container.write(QStringLiteral("themeMode"), QStringLiteral("dark"));
        // Read before waiting: the new value has to be visible at once, whatever the state of the
        // files.
        QCOMPARE(container.read(QStringLiteral("themeMode")).toString(), QStringLiteral("dark"));
        container.waitForWrites();
        QCOMPARE(storedMode(container.mainFilePath()), QStringLiteral("dark"));
        QCOMPARE(storedMode(container.backupFilePath()), QStringLiteral("dark"));
    }

    void manyQuickWritesLeaveTheLastValueAndNoTemporaryFiles()
    {
        QTemporaryDir root;
        JsonContainer container(QStringLiteral("Quillmar"), root.path());
        // The last round is i = 199, an odd number, so "dark" has to be the value that stays.
        for (int i = 0; i < 200; ++i)
            container.write(QStringLiteral("themeMode"), i % 2 ? QStringLiteral("dark") : QStringLiteral("light"));
        container.waitForWrites();
        QCOMPARE(storedMode(container.mainFilePath()), QStringLiteral("dark"));
        QCOMPARE(storedMode(container.backupFilePath()), QStringLiteral("dark"));
        // Two files are the main one and the backup; a temporary file left by any of the 200
        // writes would raise the count.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files).size(), 2);
    }

    void damagedMainFileIsRecovered_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("broken main, good backup")
            << QByteArray("{\"themeMode\": \"li") << QByteArray("{\"themeMode\":\"light\"}") << QStringLiteral("light");
        // Valid JSON that is not an object counts as damaged too, because settings are looked up
        // by key.
        QTest::newRow("main not an object")
            << QByteArray("[1,2]") << QByteArray("{\"themeMode\":\"dark\"}") << QStringLiteral("dark");
        // With nothing to recover, the expected text is empty: the key is undefined, and
        // toString() turns that into an empty string.
        QTest::newRow("both broken") << QByteArray("{{") << QByteArray("nope") << QString();
        QTest::newRow("blank backup") << QByteArray("garbage") << QByteArray("  \n") << QString();
    }
    void damagedMainFileIsRecovered()
    {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, backup);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // Both files have to be in place before the container is constructed, since it takes its
        // content from them.
        writeFile(root.filePath(QStringLiteral("Quillmar.gs")), main);
        writeFile(root.filePath(QStringLiteral("Quillmar.bak")), backup);
        JsonContainer container(QStringLiteral("Quillmar"), root.path());
        QCOMPARE(container.read(QStringLiteral("themeMode")).toString(), expected);
        // Opening changes neither file: they are the user's until a setting changes.
        QCOMPARE(readFile(container.mainFilePath()), main);
        QCOMPARE(readFile(container.backupFilePath()), backup);

        // The first write keeps the damaged bytes aside and writes the main file whole
        // from what was recovered.
        container.write(QStringLiteral("other"), 1);
        container.waitForWrites();
        // The damaged bytes are compared exactly, so whatever could still be rescued by hand is
        // kept.
        QCOMPARE(readFile(container.mainFilePath() + QStringLiteral(".damaged")), main);
        // The write set a different key, so finding themeMode here proves that the recovered
        // content was stored along with the change.
        const QJsonDocument repaired = QJsonDocument::fromJson(readFile(container.mainFilePath()));
        QVERIFY(repaired.isObject());
        QCOMPARE(repaired.object().value(QStringLiteral("themeMode")).toString(), expected);
        // A backup that was itself broken or blank is replaced as well: after a write the two
        // files are identical.
        QCOMPARE(readFile(container.backupFilePath()), readFile(container.mainFilePath()));
    }

    // A main file that is gone or empty beside a good backup: the backup's content, and
    // neither file is touched until a setting changes.
    void missingOrEmptyMainFileIsRestoredFromTheBackup_data()
    {
        // Tells an empty main file (true) from one that does not exist (false); both are to behave
        // alike.
        QTest::addColumn<bool>("mainExists");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty main, good backup")
            << true << QByteArray("{\"themeMode\":\"dark\"}") << QStringLiteral("dark");
        QTest::newRow("missing main, good backup")
            << false << QByteArray("{\"themeMode\":\"light\"}") << QStringLiteral("light");
    }
    void missingOrEmptyMainFileIsRestoredFromTheBackup()
    {
        QFETCH(bool, mainExists);
        QFETCH(QByteArray, backup);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString mainPath = root.filePath(QStringLiteral("Quillmar.gs"));
        if (mainExists)
            writeFile(mainPath, QByteArray());
        writeFile(root.filePath(QStringLiteral("Quillmar.bak")), backup);
        {
            // The inner scope ends this container before a second one opens the same folder, as a
            // restart of the program would.
            JsonContainer container(QStringLiteral("Quillmar"), root.path());
            QCOMPARE(container.read(QStringLiteral("themeMode")).toString(), expected);
            container.waitForWrites();
            // readFile() gives empty bytes for a missing file as well, so this check is what shows
            // that opening did not create one.
            QCOMPARE(QFileInfo::exists(mainPath), mainExists);
            QCOMPARE(readFile(mainPath), QByteArray());
            QCOMPARE(readFile(container.backupFilePath()), backup);
        }
        // A restart still finds the backup's choice.
        JsonContainer reopened(QStringLiteral("Quillmar"), root.path());
        QCOMPARE(reopened.read(QStringLiteral("themeMode")).toString(), expected);

        // A change writes both files whole, nothing set aside.
        reopened.write(QStringLiteral("other"), 1);
        reopened.waitForWrites();
        QCOMPARE(storedMode(mainPath), expected);
        QCOMPARE(readFile(reopened.backupFilePath()), readFile(mainPath));
        // An empty file has no content worth keeping, unlike the damaged ones, so no copy is made.
        QVERIFY(!QFileInfo::exists(mainPath + QStringLiteral(".damaged")));
    }

    // An empty main file with nothing to restore from holds nothing to lose: it becomes
    // the empty object, and the unusable backup is left as it is.
    void emptyMainFileWithoutUsableBackupStartsEmpty()
    {
        QTemporaryDir root;
        writeFile(root.filePath(QStringLiteral("Quillmar.gs")), QByteArray());
        // The backup is cut off JSON, so it cannot supply any content.
        writeFile(root.filePath(QStringLiteral("Quillmar.bak")), "{broken");
        JsonContainer container(QStringLiteral("Quillmar"), root.path());
        QVERIFY(container.read(QStringLiteral("themeMode")).isUndefined());
        container.waitForWrites();
        // Here opening alone writes the main file, unlike the cases with a good backup, where it
        // stays untouched until a change.
        QCOMPARE(readFile(container.mainFilePath()), QByteArray("{}"));
        QCOMPARE(readFile(container.backupFilePath()), QByteArray("{broken"));
    }

    // A file set aside earlier is never replaced by a later one.
    void aSecondDamagedFileIsKeptBesideTheFirst()
    {
        QTemporaryDir root;
        // Each round plants new damaged bytes over the main file, which the previous round had
        // left whole. There is no waitForWrites(): the container is destroyed at the end of the
        // round, and the checks rely on its writes being finished by then.
        for (const QByteArray &damaged : { QByteArray("{first"), QByteArray("{second") }) {
            writeFile(root.filePath(QStringLiteral("Quillmar.gs")), damaged);
            JsonContainer container(QStringLiteral("Quillmar"), root.path());
            container.write(QStringLiteral("themeMode"), QStringLiteral("dark"));
        }
        QCOMPARE(readFile(root.filePath(QStringLiteral("Quillmar.gs.damaged"))), QByteArray("{first"));
        // The first name is taken by then, so the second file gets a number.
        QCOMPARE(readFile(root.filePath(QStringLiteral("Quillmar.gs.damaged2"))), QByteArray("{second"));
        QCOMPARE(storedMode(root.filePath(QStringLiteral("Quillmar.gs"))), QStringLiteral("dark"));
    }

    // Where no file can be made, the content lives for the run and writes change nothing.
    void aFolderThatCannotBeCreatedKeepsTheContentInMemory()
    {
        QTemporaryDir root;
        // A plain file occupies the path where the folder should go, so the folder cannot be
        // created.
        writeFile(root.filePath(QStringLiteral("Documents")), "a file");
        JsonContainer container(QStringLiteral("Quillmar"), root.filePath(QStringLiteral("Documents")));
        container.write(QStringLiteral("themeMode"), QStringLiteral("light"));
        container.waitForWrites();
        QCOMPARE(container.read(QStringLiteral("themeMode")).toString(), QStringLiteral("light"));
        // The file in the way must keep its bytes, even though a setting was changed and waited
        // for.
        QCOMPARE(readFile(root.filePath(QStringLiteral("Documents"))), QByteArray("a file"));
    }

    // A folder in place of the main file is not a file to set aside or write over.
    void aFolderInPlaceOfTheMainFileStaysAndNothingIsWritten()
    {
        QTemporaryDir root;
        // The folder has a subfolder, so it is not empty and a simple remove or rename could not
        // replace it.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Quillmar.gs/inside")));
        writeFile(root.filePath(QStringLiteral("Quillmar.bak")), "{\"themeMode\":\"dark\"}");
        JsonContainer container(QStringLiteral("Quillmar"), root.path());
        // The main path yields no content, so the value has to come from the backup.
        QCOMPARE(container.read(QStringLiteral("themeMode")).toString(), QStringLiteral("dark"));
        container.write(QStringLiteral("themeMode"), QStringLiteral("light"));
        container.waitForWrites();
        QVERIFY(QFileInfo(container.mainFilePath()).isDir());
        // The backup is not updated on its own either: it keeps "dark" although "light" was set.
        QCOMPARE(storedMode(container.backupFilePath()), QStringLiteral("dark"));
    }

    // Removing a key rewrites both files without it; removing a key that is not there
    // writes nothing, so a damaged main file stays where it is.
    void removingAKeyRewritesOnlyWhenItWasThere_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QByteArray>("mainAfter");
        QTest::addColumn<QByteArray>("backupAfter");
        // An empty backup column means that no backup file is made. Afterwards both files exist
        // without the key, so removal creates the missing backup.
        QTest::newRow("present") << QByteArray(R"({"saveFormat":"jpeg","themeMode":"dark"})") << QByteArray()
                                 << QByteArray(R"({"themeMode":"dark"})") << QByteArray(R"({"themeMode":"dark"})");
        // The two files differ on purpose. A rewrite would make them equal, so finding them
        // unchanged proves that nothing was written.
        QTest::newRow("absent") << QByteArray(R"({"themeMode":"dark"})") << QByteArray(R"({"themeMode":"light"})")
                                << QByteArray(R"({"themeMode":"dark"})") << QByteArray(R"({"themeMode":"light"})");
        QTest::newRow("absent, damaged main")
            << QByteArray(R"({"themeMode":)") << QByteArray(R"({"themeMode":"dark"})") << QByteArray(R"({"themeMode":)")
            << QByteArray(R"({"themeMode":"dark"})");
        // The content comes from the backup, which does hold the key, so this removal is a real
        // change and replaces the damaged main file.
        QTest::newRow("present only in the backup, damaged main")
            << QByteArray(R"({"themeMode":)") << QByteArray(R"({"saveFormat":"png","themeMode":"dark"})")
            << QByteArray(R"({"themeMode":"dark"})") << QByteArray(R"({"themeMode":"dark"})");
    }
    void removingAKeyRewritesOnlyWhenItWasThere()
    {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, backup);
        QFETCH(QByteArray, mainAfter);
        QFETCH(QByteArray, backupAfter);
        QTemporaryDir root;
        writeFile(QDir(root.path()).filePath(QStringLiteral("Quillmar.gs")), main);
        // Skipping the call matters, because an empty backup file is not the same as having none.
        if (!backup.isEmpty())
            writeFile(QDir(root.path()).filePath(QStringLiteral("Quillmar.bak")), backup);
        JsonContainer container(QStringLiteral("Quillmar"), root.path());
        container.remove(QStringLiteral("saveFormat"));
        container.waitForWrites();
        QVERIFY(container.read(QStringLiteral("saveFormat")).isUndefined());
        // Compared byte by byte, so the files have to be written as compact JSON without spaces or
        // line breaks.
        QCOMPARE(readFile(container.mainFilePath()), mainAfter);
        QCOMPARE(readFile(container.backupFilePath()), backupAfter);
    }

    // The one reading of every stored choice: only the exact lower-case texts count.
    void storedTextMapsToChoice_data()
    {
        // Each stored value is read once as a theme and once as a save format, hence two expected
        // results. "dark" is a valid theme but no format, so the second reading falls back to PNG.
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("format");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << int(ThemeMode::System) << int(SaveFormat::Png);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << int(ThemeMode::System) << int(SaveFormat::Png);
        QTest::newRow("blank") << QJsonValue(QStringLiteral("  ")) << int(ThemeMode::System) << int(SaveFormat::Png);
        // The one row where System is read from the text itself and not from the fallback. The
        // last check of the test leaves it out for that reason.
        QTest::newRow("system") << QJsonValue(QStringLiteral("system")) << int(ThemeMode::System)
                                << int(SaveFormat::Png);
        QTest::newRow("light") << QJsonValue(QStringLiteral("light")) << int(ThemeMode::Light) << int(SaveFormat::Png);
        QTest::newRow("dark") << QJsonValue(QStringLiteral("dark")) << int(ThemeMode::Dark) << int(SaveFormat::Png);
        QTest::newRow("capital Dark") << QJsonValue(QStringLiteral("Dark")) << int(ThemeMode::System)
                                      << int(SaveFormat::Png);
        // The leading space is not trimmed, so the text does not match.
        QTest::newRow("padded dark") << QJsonValue(QStringLiteral(" dark")) << int(ThemeMode::System)
                                     << int(SaveFormat::Png);
        QTest::newRow("unknown") << QJsonValue(QStringLiteral("sepia")) << int(ThemeMode::System)
                                 << int(SaveFormat::Png);
        QTest::newRow("jpeg") << QJsonValue(QStringLiteral("jpeg")) << int(ThemeMode::System) << int(SaveFormat::Jpeg);
        QTest::newRow("png") << QJsonValue(QStringLiteral("png")) << int(ThemeMode::System) << int(SaveFormat::Png);
        QTest::newRow("capital JPEG") << QJsonValue(QStringLiteral("JPEG")) << int(ThemeMode::System)
                                      << int(SaveFormat::Png);
        // A number is not taken as the position of a choice, even where it could be one.
        QTest::newRow("number") << QJsonValue(2) << int(ThemeMode::System) << int(SaveFormat::Png);
        // A list is not searched, although its single entry would be a valid text.
        QTest::newRow("list") << QJsonValue(QJsonArray { QStringLiteral("dark") }) << int(ThemeMode::System)
                              << int(SaveFormat::Png);
    }
    void storedTextMapsToChoice()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, mode);
        QFETCH(int, format);
        // The fallbacks passed here, System and PNG, are the values the rows above expect for
        // anything unreadable.
        QCOMPARE(int(choiceFromStored(stored, ThemeMode::System)), mode);
        QCOMPARE(int(choiceFromStored(stored, SaveFormat::Png)), format);
        // A fallback other than the first value is the one given back.
        if (mode == ThemeMode::System && stored != QJsonValue(QStringLiteral("system")))
            QCOMPARE(choiceFromStored(stored, ThemeMode::Dark), ThemeMode::Dark);
    }

    void everyChoiceIsStoredAsTheTextItIsReadFrom_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("system") << int(ThemeMode::System) << QStringLiteral("system");
        QTest::newRow("light") << int(ThemeMode::Light) << QStringLiteral("light");
        QTest::newRow("dark") << int(ThemeMode::Dark) << QStringLiteral("dark");
    }
    void everyChoiceIsStoredAsTheTextItIsReadFrom()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        // Checks the way out, and the next check the way back in, so a choice that is saved is the
        // same when it is loaded.
        QCOMPARE(storedChoiceText(ThemeMode::Value(mode)), text);
        // The fallback always differs from the expected mode (dark for the light row, light for
        // the other two), so a text that is not recognised cannot pass by falling back to the
        // right answer.
        QCOMPARE(int(choiceFromStored(QJsonValue(text), ThemeMode::Light == mode ? ThemeMode::Dark : ThemeMode::Light)),
            mode);
        // The save formats do not depend on the row, so these two checks simply run again with
        // each theme.
        QCOMPARE(storedChoiceText(SaveFormat::Png), QStringLiteral("png"));
        QCOMPARE(storedChoiceText(SaveFormat::Jpeg), QStringLiteral("jpeg"));
    }
};

QTEST_GUILESS_MAIN(TestJsonContainer)
#include "tst_json_container.moc"
