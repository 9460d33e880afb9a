// SPDX-License-Identifier: MIT
// The generator is what stops a build whose languages disagree, so its refusals are tested
// on small text files, each one fault away from a valid pair.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The base language, written as en.json. The raw string starts at the brace, so "{" is the first
// row of the file and home.welcome the seventh, which the expected "en.json:7" relies on: a row
// added or removed above it moves that number. The fixture has a sample of what the generator
// treats differently: a note, parameter types, plain and parameterised texts, two sections of one
// @type, a list and a section for --table.
const QByteArray baseTexts = R"({
  "#about": "a note, {not a parameter}",
  "@parameters": { "appName": "text", "count": "integer", "other": "integer" },
  "home": {
    "title": "Title",
    "counts": "{count} of {other}",
    "welcome": "Welcome to {appName}"
  },
  "dialogs": {
    "photos": { "@type": "Permission", "title": "Photos", "ask": "Let {appName} see photos" },
    "storage": { "@type": "Permission", "title": "Storage", "ask": "Let {appName} see files" },
    "steps": [ "{appName} one", "{appName} two" ]
  },
  "cli": {
    "#greeting": "%1 is a name",
    "greeting": "Hello %1, %2",
    "bye": "Bye"
  }
})";

// The translation, written as it.json: the same keys and list length, but no @parameters or @type,
// since a directive here is refused. The expected errors count its rows too: home.title is the
// third, home.counts the fourth, cli.greeting the thirteenth. cli.greeting swaps %1 and %2, so the
// accepted pair already shows that numbered placeholders may change order.
const QByteArray otherTexts = R"({
  "home": {
    "title": "Titolo",
    "counts": "{count} di {other}",
    "welcome": "Benvenuti in {appName}"
  },
  "dialogs": {
    "photos": { "title": "Foto", "ask": "Lascia {appName} vedere le foto" },
    "storage": { "title": "Archivio", "ask": "Lascia {appName} vedere i file" },
    "steps": [ "{appName} uno", "{appName} due" ]
  },
  "cli": {
    "greeting": "Ciao %2, %1",
    "bye": "Ciao"
  }
})";

// Runs the generator to its end in the constructor, then answers from what the run left behind:
// exit code, standard error and the files in "out". The temporary directory is removed with the
// object, so a file has to be read while the run is alive; the bytes output() returns outlive it.
class GeneratorRun {
public:
    // The "cli" section is always written as a table of its own; with `withQml` the QML
    // types are written into "out" as well.
    GeneratorRun(const QByteArray &base, const QByteArray &other, bool withQml = false)
    {
        write(QStringLiteral("en.json"), base);
        write(QStringLiteral("it.json"), other);
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        // With QML the finished command line reads: out --qml out --table cli out en.json it.json.
        // The base language stands before its translation.
        QStringList arguments { m_dir.filePath(QStringLiteral("out")) };
        if (withQml)
            arguments << QStringLiteral("--qml") << m_dir.filePath(QStringLiteral("out"));
        arguments << QStringLiteral("--table") << QStringLiteral("cli") << m_dir.filePath(QStringLiteral("out"));
        arguments << m_dir.filePath(QStringLiteral("en.json")) << m_dir.filePath(QStringLiteral("it.json"));
        QProcess process;
        process.start(QStringLiteral(QUILLMAR_TEXT_TABLE_GENERATOR), arguments);
        process.waitForFinished();
        // A crashed process has no meaningful exit code. It becomes -1, which matches neither the
        // 0 of an accepted pair nor the 1 of a refusal.
        m_exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        m_errors = QString::fromUtf8(process.readAllStandardError());
    }

    int exitCode() const { return m_exitCode; }
    QString errors() const { return m_errors; }

    QByteArray output(const QString &fileName) const
    {
        // A file that cannot be opened reads as empty, which lets a test use isEmpty() to show
        // that the generator did not write it.
        QFile file(m_dir.filePath(QStringLiteral("out/") + fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void write(const QString &name, const QByteArray &contents)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QTemporaryDir m_dir;
    int m_exitCode = -1;
    QString m_errors;
};

// Gives a copy of a fixture with one edit; the text is taken by value, so the shared constants
// stay as they are. Every occurrence of `from` is replaced, so it must be specific enough:
// "title": alone would hit three sections of otherTexts, while "Titolo" with its quotes hits one.
QByteArray replaced(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    // An edit that matches nothing would hand the generator an unchanged, valid pair, and the test
    // would fail far from the cause. Stopping here names the stale edit.
    if (!text.contains(from))
        qFatal("fixture edit does not apply: %s", from.constData());
    return text.replace(from, to);
}

} // namespace

class TstTextTableGenerator : public QObject {
    Q_OBJECT

private slots:
    void acceptsMatchingLanguages();
    void translationMayReorderParameters();
    void writesTextsVerbatim();
    void writesQmlTypesWhenAsked();
    void writesTableSectionsApart();
    void refusesFilesThatDisagree_data();
    void refusesFilesThatDisagree();
};

void TstTextTableGenerator::acceptsMatchingLanguages()
{
    const GeneratorRun run(baseTexts, otherTexts);
    // Compared before the exit code, so that a failure prints the generator's own message rather
    // than just a number.
    QCOMPARE(run.errors(), QString());
    QCOMPARE(run.exitCode(), 0);

    const QByteArray header = run.output(QStringLiteral("translations_sections.h"));
    // The C++ types come from @parameters: "integer" gives int, "text" gives const QString &.
    QVERIFY(header.contains("virtual QString counts(int count, int other) const = 0;"));
    QVERIFY(header.contains("virtual QString welcome(const QString &appName) const = 0;"));
    // The steps still need the name put in, so the list holds AppNameText items rather than
    // finished strings.
    QVERIFY(header.contains("virtual QList<AppNameText> steps() const = 0;"));
    // Sections declared with the same @type share one interface.
    QVERIFY(header.contains("using TranslationsDialogsPhotos = TranslationsPermission;"));
    QVERIFY(header.contains("using TranslationsDialogsStorage = TranslationsPermission;"));
    // Notes and directives are not keys.
    QVERIFY(!header.contains("about"));
    QVERIFY(!header.contains("parameters"));

    const QByteArray italian = run.output(QStringLiteral("translations_it.cpp"));
    QVERIFY(italian.contains("TranslationsIt::TranslationsIt()"));
    // The text is cut at its parameters: "{count} di {other}" becomes number, literal, number.
    // Integers go through QString::number, while the text parameter of the next check is appended
    // as it is.
    QVERIFY(italian.contains("QString::number(count) + QStringLiteral(\" di \") + QString::number(other)"));
    QVERIFY(italian.contains("QStringLiteral(\"Benvenuti in \") + appName"));
    QVERIFY(
        run.output(QStringLiteral("translations_it.h")).contains("class TranslationsIt final : public Translations"));
}

void TstTextTableGenerator::translationMayReorderParameters()
{
    // What has to match is the set of parameter names; their order belongs to the translator. Here
    // {other} comes first, so the generated expression starts with it although the base text
    // starts with {count}.
    const GeneratorRun run(baseTexts, replaced(otherTexts, "{count} di {other}", "{other}: {count}"));
    QCOMPARE(run.errors(), QString());
    QVERIFY(run.output(QStringLiteral("translations_it.cpp"))
                .contains("QString::number(other) + QStringLiteral(\": \") + QString::number(count)"));
}

void TstTextTableGenerator::writesTextsVerbatim()
{
    // JSON escapes are decoded, C++ escapes written, other UTF-8 passed through unchanged.
    const GeneratorRun run(
        baseTexts, replaced(otherTexts, "\"Titolo\"", R"(" \"Più\" \\ riga\nnuova \u4e2d\ud83d\ude00 ")"));
    QCOMPARE(run.errors(), QString());
    QVERIFY(run.output(QStringLiteral("translations_it.cpp"))
                .contains(QByteArray(
                    "QStringLiteral(\" \\\"Pi\xC3\xB9\\\" \\\\ riga\\nnuova \xE4\xB8\xAD\xF0\x9F\x98\x80 \")")));
}

// One QML type per section shape, a constant property for each text QML can read: plain
// texts, texts of the product's name (given applied), lists and subsections. Texts of other
// parameters are filled in by C++ and are no property.
void TstTextTableGenerator::writesQmlTypesWhenAsked()
{
    // Without --qml the file must not exist, which output() reports as empty.
    QVERIFY(GeneratorRun(baseTexts, otherTexts).output(QStringLiteral("translations_qml.h")).isEmpty());

    const GeneratorRun run(baseTexts, otherTexts, true);
    QCOMPARE(run.errors(), QString());
    QCOMPARE(run.exitCode(), 0);
    const QByteArray header = run.output(QStringLiteral("translations_qml.h"));
    // The blank line at the end is part of the check: it closes the property list, so title and
    // welcome are the whole of it and counts, which stands between them in the JSON, has been left
    // out.
    QVERIFY(header.contains("class QmlTranslationsHome : public QObject {\n    Q_OBJECT\n    QML_ANONYMOUS\n"
                            "    Q_PROPERTY(QString title MEMBER m_title CONSTANT)\n"
                            "    Q_PROPERTY(QString welcome MEMBER m_welcome CONSTANT)\n\n"));
    QVERIFY(!header.contains("counts"));
    QVERIFY(header.contains("Q_PROPERTY(QStringList steps MEMBER m_steps CONSTANT)"));
    QVERIFY(header.contains("Q_PROPERTY(QmlTranslationsPermission *photos MEMBER m_photos CONSTANT)"));
    QVERIFY(header.contains("Q_PROPERTY(QmlTranslationsPermission *storage MEMBER m_storage CONSTANT)"));
    // photos and storage share a @type, so their class may be written just once. The space after
    // the name keeps longer class names out of the count.
    QCOMPARE(header.count("class QmlTranslationsPermission "), 1);
    QVERIFY(header.contains("class QmlTranslations : public QmlTranslationsRoot {"));
    QVERIFY(header.contains("Q_PROPERTY(QmlTranslationsDialogs *dialogs MEMBER m_dialogs CONSTANT)"));

    const QByteArray source = run.output(QStringLiteral("translations_qml.cpp"));
    QVERIFY(source.contains("    , m_steps(texts.value(QStringLiteral(\"steps\")).toStringList())"));
    // The subsection gets its own nested map and `this` as parent, so the section object owns it.
    QVERIFY(source.contains(
        "    , m_photos(new QmlTranslationsPermission(texts.value(QStringLiteral(\"photos\")).toMap(), this))"));
}

// A section named by --table leaves the trees and becomes a flat table of its own, one
// member per text, one constant table per language chosen by AppLocale.
void TstTextTableGenerator::writesTableSectionsApart()
{
    // QML output is switched on so that translations_qml.h is among the files searched for stray
    // table texts.
    const GeneratorRun run(baseTexts, otherTexts, true);
    QCOMPARE(run.errors(), QString());
    QCOMPARE(run.exitCode(), 0);
    for (const char *tree : { "translations_sections.h", "translations_it.cpp", "translations_qml.h" })
        QVERIFY2(!run.output(QString::fromLatin1(tree)).contains("greeting"), tree);
    const QByteArray header = run.output(QStringLiteral("cli_texts.h"));
    // The "#greeting" note of the base language turns into the comment above the member it names,
    // and the members follow the order of the JSON keys.
    QVERIFY(header.contains("struct CliTexts {\n    // %1 is a name\n    QString greeting;\n    QString bye;\n};"));
    QVERIFY(header.contains("const CliTexts &cliTexts(AppLocale locale);"));
    const QByteArray source = run.output(QStringLiteral("cli_texts.cpp"));
    // The translation's own order, "%2, %1", is kept in its table; the placeholders are filled in
    // later, not by the generator.
    QVERIFY(source.contains("    case AppLocale::it: {\n        static const CliTexts texts {\n"
                            "            .greeting = QStringLiteral(\"Ciao %2, %1\"),\n"));
    // The base language answers for every language the files do not have.
    QVERIFY(source.contains("    case AppLocale::en:\n        break;\n    }\n    static const CliTexts texts {\n"
                            "        .greeting = QStringLiteral(\"Hello %1, %2\"),\n"));
}

// Each row gives a pair with one fault and a fragment of the expected message. The fragment is
// searched for in the whole error output, so further messages caused by the same fault do no harm.
void TstTextTableGenerator::refusesFilesThatDisagree_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QString>("error");

    // A missing key has no place in the file to point at, so this message carries the file name
    // alone.
    QTest::newRow("key missing in a translation")
        << baseTexts << replaced(otherTexts, "\"title\": \"Titolo\",", "") << "it.json: home.title is missing";
    QTest::newRow("key unknown to the base")
        << baseTexts << replaced(otherTexts, "\"title\": \"Titolo\"", "\"titel\": \"Titolo\"")
        << "it.json:3: home.titel is not a key of the base language";
    QTest::newRow("parameter left out") << baseTexts << replaced(otherTexts, "Benvenuti in {appName}", "Benvenuti")
                                        << "it.json:5: home.welcome must use exactly the parameters {appName}";
    QTest::newRow("parameter added") << baseTexts << replaced(otherTexts, "\"Titolo\"", "\"Titolo {appName}\"")
                                     << "it.json:3: home.title must use exactly the parameters (none)";
    // Names are case sensitive: {Count} is unknown although {count} is declared.
    QTest::newRow("misspelt parameter") << baseTexts << replaced(otherTexts, "{count} di", "{Count} di")
                                        << "it.json:4: home.counts: {Count} is not a parameter";
    // The text becomes "{count di {other}". The '}' that closes {other} does not count for the
    // first brace, so that one is still reported as open.
    QTest::newRow("unclosed brace") << baseTexts << replaced(otherTexts, "{count} di", "{count di")
                                    << "home.counts: a '{' without '}'";
    QTest::newRow("list item missing") << baseTexts << replaced(otherTexts, ", \"{appName} due\"", "")
                                       << "dialogs.steps must have 2 items";
    QTest::newRow("section where a text belongs")
        << baseTexts << replaced(otherTexts, "\"Titolo\"", "{ \"a\": \"b\" }") << "home.title must be a text";
    QTest::newRow("same key twice") << baseTexts
                                    << replaced(otherTexts, "\"title\": \"Titolo\",",
                                           "\"title\": \"Titolo\", \"title\": \"T\",")
                                    << "it.json:3: the key \"title\" appears twice";
    QTest::newRow("structure declared by a translation")
        << baseTexts << replaced(otherTexts, "\"home\": {", "\"home\": { \"@type\": \"X\",")
        << "directives belong in the base language only";
    // The comma is missing after the third row, but the parser notices it at the next key, hence
    // row 4 in the message.
    QTest::newRow("broken JSON") << baseTexts << replaced(otherTexts, "\"Titolo\",", "\"Titolo\"")
                                 << "it.json:4: expected '}'";
    // The key is renamed in both languages, so they still agree with each other. What is left to
    // refuse is that storage now has heading where photos, of the same @type, has title.
    QTest::newRow("shared type of another shape")
        << replaced(baseTexts, "\"title\": \"Storage\",", "\"heading\": \"Storage\",")
        << replaced(otherTexts, "\"title\": \"Archivio\",", "\"heading\": \"Archivio\",")
        << "dialogs.storage: its keys differ from another section of @type Permission";
    // The base language is checked against its own @parameters as well, not just the translation
    // against the base.
    QTest::newRow("undeclared parameter in the base") << replaced(baseTexts, "Welcome to {appName}",
        "Welcome, {user}") << otherTexts << "en.json:7: home.welcome: {user} is not a parameter";
    QTest::newRow("table text losing a numbered placeholder")
        << baseTexts << replaced(otherTexts, "Ciao %2, %1", "Ciao %1")
        << "it.json:13: cli.greeting must use the same %1, %2... as the base language";
    QTest::newRow("table text gaining a numbered placeholder")
        << baseTexts << replaced(otherTexts, "\"Ciao\"", "\"Ciao %3\"")
        << "cli.bye must use the same %1, %2... as the base language";
    // {appName} is declared and both languages use it, so the one rule broken is that a table
    // holds plain texts.
    QTest::newRow("table text of a named parameter")
        << replaced(baseTexts, "\"Bye\"", "\"Bye {appName}\"") << replaced(otherTexts, "\"Ciao\"", "\"Ciao {appName}\"")
        << "en.json: cli.bye: a section written as a table holds texts only";
    // The comma before "bye" goes too, otherwise the file would be broken JSON and fail for
    // another reason.
    QTest::newRow("table key missing in a translation")
        << baseTexts << replaced(otherTexts, ",\n    \"bye\": \"Ciao\"", "") << "it.json: cli.bye is missing";
}

// A refusal means exit code 1, the expected message and no generated sections header: a build must
// not find half a result to compile.
void TstTextTableGenerator::refusesFilesThatDisagree()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, other);
    QFETCH(QString, error);

    const GeneratorRun run(base, other);
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.errors().contains(error), qPrintable(run.errors()));
    QVERIFY(run.output(QStringLiteral("translations_sections.h")).isEmpty());
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it.
QTEST_GUILESS_MAIN(TstTextTableGenerator)
#include "tst_text_table_generator.moc"
