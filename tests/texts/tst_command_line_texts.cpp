// SPDX-License-Identifier: MIT
// What the programs print before, or without, a window: the language they choose from the
// environment, the texts of that language, and the help screen built from them.
#include "texts/command_line_help.h"
#include "texts/command_line_texts.h"
#include "texts/message_locale.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {
// Terminal columns, a Chinese character taking two.
qsizetype columnsOf(const QString &line)
{
    // Counted over UCS-4, so that a character outside the basic plane is one character and not two
    // surrogates. "a文，" gives 1 + 2 + 2 = 5.
    qsizetype width = 0;
    for (char32_t c : line.toUcs4())
        width += (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xFF00 && c <= 0xFF60) ? 2 : 1;
    return width;
}

QJsonObject commandLineSection(const QString &language)
{
    // QUILLMAR_TEXT_TABLES has to be a string literal, since it is joined to the file name at
    // compile time. A table that cannot be opened gives an empty object, which
    // everyTextIsTranslated() catches by its size check.
    QFile file(QStringLiteral(QUILLMAR_TEXT_TABLES "/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("commandLine")).toObject();
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows for the
// slot named before the suffix, which then runs once per row; renaming one means renaming the
// other.
class TstCommandLineTexts : public QObject {
    Q_OBJECT

private slots:
    void choosesTheLanguageOfMessages_data()
    {
        // QFETCH finds the columns by these names and types, so both must stay the same in the
        // test below.
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<AppLocale>("expected");

        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << AppLocale::en;
        QTest::newRow("LANG Italian") << QByteArray() << QByteArray() << QByteArray("it_IT.UTF-8") << AppLocale::it;
        QTest::newRow("LANG Chinese") << QByteArray() << QByteArray() << QByteArray("zh_CN.UTF-8") << AppLocale::zh;
        // The region plays no part: Taiwan's locale gets the same zh texts as zh_CN.
        QTest::newRow("LANG Chinese of Taiwan") << QByteArray() << QByteArray() << QByteArray("zh_TW") << AppLocale::zh;
        QTest::newRow("LANG language only") << QByteArray() << QByteArray() << QByteArray("it") << AppLocale::it;
        QTest::newRow("LANG with modifier")
            << QByteArray() << QByteArray() << QByteArray("it_IT@euro") << AppLocale::it;
        // A language without texts of its own falls back to English.
        QTest::newRow("LANG German") << QByteArray() << QByteArray() << QByteArray("de_DE") << AppLocale::en;
        QTest::newRow("LANG C") << QByteArray() << QByteArray() << QByteArray("C") << AppLocale::en;
        QTest::newRow("LANG C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << AppLocale::en;
        QTest::newRow("LANG POSIX") << QByteArray() << QByteArray() << QByteArray("POSIX") << AppLocale::en;
        QTest::newRow("LC_MESSAGES over LANG")
            << QByteArray() << QByteArray("zh_CN.UTF-8") << QByteArray("it_IT.UTF-8") << AppLocale::zh;
        QTest::newRow("LC_ALL over both")
            << QByteArray("it_IT.UTF-8") << QByteArray("zh_CN.UTF-8") << QByteArray("de_DE") << AppLocale::it;
        // "C" is a choice of its own and not a missing value: it gives English and keeps LANG from
        // being asked.
        QTest::newRow("LC_ALL C over an Italian LANG")
            << QByteArray("C") << QByteArray() << QByteArray("it_IT.UTF-8") << AppLocale::en;
        QTest::newRow("LC_MESSAGES POSIX over a Chinese LANG")
            << QByteArray() << QByteArray("POSIX") << QByteArray("zh_CN.UTF-8") << AppLocale::en;
        QTest::newRow("empty LC_ALL skipped")
            << QByteArray("") << QByteArray() << QByteArray("zh_CN.UTF-8") << AppLocale::zh;
        QTest::newRow("empty LC_ALL and LC_MESSAGES skipped")
            << QByteArray("") << QByteArray("") << QByteArray("it_IT.UTF-8") << AppLocale::it;
        // The first variable that holds a value decides, even when its language has no texts.
        // German here ends in English and does not pass on to the Italian LANG.
        QTest::newRow("German LC_ALL over an Italian LANG")
            << QByteArray("de_DE.UTF-8") << QByteArray() << QByteArray("it_IT.UTF-8") << AppLocale::en;
    }
    void choosesTheLanguageOfMessages()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(AppLocale, expected);
        // The three values go in as arguments, so the rows do not depend on the environment the
        // test runs in.
        QCOMPARE(messageLocale(lcAll, lcMessages, lang), expected);
    }

    // Every text of the command line is translated: no English left in another language,
    // and the %1, %2... the programs fill in are all there.
    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("it") << "it";
        QTest::newRow("zh") << "zh";
    }
    void everyTextIsTranslated()
    {
        QFETCH(QString, language);
        const QJsonObject english = commandLineSection(QStringLiteral("en"));
        const QJsonObject translated = commandLineSection(language);
        // A table that could not be read would be empty, and the loop below would then pass
        // without checking anything.
        QVERIFY(english.size() > 20);
        // One digit is matched, so placeholders are told apart from %1 to %9; a %10 would be taken
        // for %1.
        const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
        for (auto it = english.begin(); it != english.end(); ++it) {
            // Keys that begin with '#' are left out of the comparison, so they may be missing from
            // the translation or equal to the English.
            if (it.key().startsWith(QLatin1Char('#')))
                continue;
            const QString text = translated.value(it.key()).toString();
            // A key missing from the translation reads as an empty string, so it fails here like
            // an untranslated one, and the message names the key.
            QVERIFY2(!text.isEmpty() && text != it.value().toString(), qPrintable(it.key()));
            QStringList expected;
            for (const auto &match : placeholder.globalMatch(it.value().toString()))
                expected << match.captured();
            QStringList found;
            for (const auto &match : placeholder.globalMatch(text))
                found << match.captured();
            // A translation may change the order of the placeholders or repeat one: "%1 of %2" and
            // "%2: %1, %1" both come down to %1, %2. Leaving one out or adding another still
            // fails.
            expected.removeDuplicates();
            found.removeDuplicates();
            expected.sort();
            found.sort();
            QCOMPARE(found, expected);
        }
        // The table the programs read is the file's.
        const CommandLineTexts &texts
            = commandLineTexts(language == QLatin1String("it") ? AppLocale::it : AppLocale::zh);
        // One text stands for the table here: it shows that commandLineTexts() picked the right
        // language and agrees with the JSON file.
        QCOMPARE(texts.tryHelp, translated.value(QStringLiteral("tryHelp")).toString());
        QCOMPARE(commandLineTexts(AppLocale::en).tryHelp, english.value(QStringLiteral("tryHelp")).toString());
    }

    // QCommandLineParser's layout in each language: usage line, description, options with
    // their descriptions in one column, arguments; no line wider than 80 terminal columns.
    void helpKeepsItsLayoutInEveryLanguage_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("it") << AppLocale::it;
        QTest::newRow("zh") << AppLocale::zh;
    }
    void helpKeepsItsLayoutInEveryLanguage()
    {
        QFETCH(AppLocale, locale);
        const CommandLineTexts &texts = commandLineTexts(locale);
        const QCommandLineOption out(
            { QStringLiteral("o"), QStringLiteral("out") }, texts.stampOutOption, QStringLiteral("DIR"));
        const QCommandLineOption format(QStringLiteral("format"), texts.stampFormatOption, QStringLiteral("FORMAT"));
        // The longest names, 19 columns, put the descriptions at column 23.
        const QCommandLineOption color({ QStringLiteral("c"), QStringLiteral("color") },
            texts.stampColorOption.arg(QStringLiteral("White, Grey")), QStringLiteral("COLOR"));
        // "FILE" heads the row of the arguments section, while "FILE..." is the form shown in the
        // usage line.
        const HelpScreen screen { QStringLiteral("tool"), texts.stampDescription,
            { helpOption(texts), versionOption(texts), color, out, format }, QStringLiteral("FILE"),
            QStringLiteral("FILE..."), texts.stampFilesArgument };
        const QStringList lines = helpText(screen, texts).split(QLatin1Char('\n'));

        QCOMPARE(lines.first(), texts.usageLine.arg(QStringLiteral("tool ") + texts.optionsPlaceholder + " FILE..."));
        QVERIFY(lines.contains(texts.optionsHeading));
        QVERIFY(lines.contains(texts.argumentsHeading));
        // Two spaces of indent, the 19 columns of "-c, --color <COLOR>" and two of gap make 23;
        // the shorter names here are padded to the same column.
        QVERIFY(lines.contains(QStringLiteral("  -h, --help           ") + texts.helpOption));
        QVERIFY(lines.contains(QStringLiteral("  FILE                 ") + texts.stampFilesArgument));
        // The expression has to match the whole line, hence the ".*" for the description. A
        // missing line gives -1, and 0 is the usage line, so a right answer is above 0.
        const qsizetype formatLine = lines.indexOf(QRegularExpression(QStringLiteral("  --format <FORMAT> .*")));
        QVERIFY(formatLine > 0);
        // The long description goes on in its column.
        QVERIFY(lines.at(formatLine + 1).startsWith(QString(23, QLatin1Char(' '))));
        // With the 23 spaces checked above, this fixes the column exactly: a deeper indent would
        // fail. The format description must be long enough to wrap in every language, since the
        // line after it is taken for its continuation.
        QVERIFY(!lines.at(formatLine + 1).at(23).isSpace());
        QString joined;
        for (const QString &line : lines) {
            QVERIFY2(columnsOf(line) <= 80, qPrintable(line));
            // Trimming drops the indent, so the pieces of a wrapped text follow each other
            // directly in `joined`.
            joined += line.trimmed();
        }
        // Wrapping loses no word (nothing but the spaces it breaks at).
        for (const QString &text : { texts.stampDescription, texts.stampFormatOption }) {
            // Spaces go from both sides, so the comparison does not depend on where a line was
            // broken: "one two three" becomes "onetwothree" whether it was wrapped after "one" or
            // after "two".
            QString squeezed = text;
            squeezed.remove(QLatin1Char(' '));
            QString all = joined;
            QVERIFY2(all.remove(QLatin1Char(' ')).contains(squeezed), qPrintable(text));
        }
    }

    // Wide punctuation stays with the character before it.
    void noLineStartsWithClosingPunctuation()
    {
        // Chinese is the case to try because its text has no spaces between words, so a line can
        // break between two characters.
        const CommandLineTexts &texts = commandLineTexts(AppLocale::zh);
        const HelpScreen screen { QStringLiteral("quillmar"), texts.appDescription, { helpOption(texts) },
            QStringLiteral("FILE"), QStringLiteral("[FILE...]"), texts.appFilesArgument };
        const QStringList lines = helpText(screen, texts).split(QLatin1Char('\n'));
        // Makes sure there is a screen of several lines to look at, as the loop would pass on an
        // empty one.
        QVERIFY(lines.size() > 4);
        for (const QString &line : lines) {
            const QString start = line.trimmed();
            // Blank lines separate the sections and have no first character, so they are let
            // through before at(0) is reached.
            QVERIFY2(start.isEmpty() || !QStringLiteral("，。、；：）”").contains(start.at(0)), qPrintable(line));
        }
    }

    void parserErrorsInTheTextsLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("italian");
        // "red" is an ordinary argument to the parser, as an unknown option takes no value; the
        // message names the option alone.
        QTest::newRow("unknown long option") << QStringList { "--colour", "red" } << "Unknown option '--colour'."
                                             << "Opzione sconosciuta '--colour'.";
        QTest::newRow("unknown short option") << QStringList { "-x" } << "Unknown option '-x'."
                                              << "Opzione sconosciuta '-x'.";
        // The parser reads "-xy" as the two short options -x and -y, so with --colour there are
        // three names and the plural text is used.
        QTest::newRow("several unknown options")
            << QStringList { "-xy", "--colour" } << "Unknown options: -x, -y, --colour."
            << "Opzioni sconosciute: -x, -y, --colour.";
        QTest::newRow("missing value") << QStringList { "--out" } << "Missing value after '--out'."
                                       << "Manca il valore dopo '--out'.";
        QTest::newRow("value for a flag") << QStringList { "--help=yes" } << "Unexpected value after '--help'."
                                          << "Valore inatteso dopo '--help'.";
    }
    void parserErrorsInTheTextsLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, english);
        QFETCH(QString, italian);
        const std::pair<AppLocale, QString> cases[] = { { AppLocale::en, english }, { AppLocale::it, italian } };
        for (const auto &[locale, expected] : cases) {
            const CommandLineTexts &texts = commandLineTexts(locale);
            // A fresh parser for each language, since the help option it holds is built from that
            // language's texts.
            QCommandLineParser parser;
            // Naming a value, DIR, is what makes --out expect one; without it the "missing value"
            // row would parse. The description stays empty because no help is printed here.
            parser.addOptions(
                { helpOption(texts), QCommandLineOption(QStringLiteral("out"), {}, QStringLiteral("DIR")) });
            // parse() takes the first entry for the program's name and skips it, so one is put
            // before the row's arguments. Unlike process(), it reports an error by its result and
            // does not end the program.
            QVERIFY(!parser.parse(QStringList { QStringLiteral("tool") } + arguments));
            QCOMPARE(parseErrorText(parser, texts), expected);
        }
    }
};

// Runs under a QCoreApplication, so the test needs no display. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstCommandLineTexts)
#include "tst_command_line_texts.moc"
