// SPDX-License-Identifier: MIT
#include "cli/stamp_options.h"
#include "cli/terminal_text.h"

#include <QTest>

using Action = ParsedCommandLine::Action;

namespace {
// The parser's messages in English; their other languages are the command line's tests'.
ParsedCommandLine parse(const QStringList &arguments)
{
    // Pinned to English because the error rows below look for English fragments such as "No
    // photos" and "first line" in the message. The list must begin with the program name, as argv
    // does, so callers put it in front of the real arguments.
    return parseCommandLine(arguments, commandLineTexts(AppLocale::en));
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills
// the rows that its namesake then fetches one by one, so a row's column types and order must match
// both the addColumn calls and the QFETCH lines.
class TestStampOptions : public QObject {
    Q_OBJECT

private slots:
    void colors_data()
    {
        QTest::addColumn<QString>("text");
        // An empty optional stands for refused text. No colour value could do that job, since even
        // 0 is a valid ARGB colour.
        QTest::addColumn<std::optional<quint32>>("expected");
        // The expected value is looked up in the palette, so the row tests name matching and not a
        // particular shade. The lookup result is dereferenced, so the name must exist there.
        QTest::newRow("palette name") << "Red" << std::optional<quint32>(paletteColorByName("Red")->value);
        QTest::newRow("palette name, any case") << "gREY" << std::optional<quint32>(kDefaultColor);
        // Six digits carry no alpha, so the parser adds an opaque one: 1e90ff becomes 0xFF1E90FF.
        QTest::newRow("#RRGGBB") << "#1e90ff" << std::optional<quint32>(0xFF1E90FF);
        QTest::newRow("0xAARRGGBB") << "0x801E90FF" << std::optional<quint32>(0x801E90FF);
        // The top byte is taken as written, so alpha 00 stays 00 and is not raised to FF.
        QTest::newRow("0X upper case") << "0X00FF0000" << std::optional<quint32>(0x00FF0000);
        QTest::newRow("unknown name") << "purple" << std::optional<quint32>();
        QTest::newRow("short hex") << "#FFF" << std::optional<quint32>();
        QTest::newRow("#AARRGGBB is not accepted") << "#801E90FF" << std::optional<quint32>();
        QTest::newRow("0x with six digits") << "0x1E90FF" << std::optional<quint32>();
        QTest::newRow("not hex") << "#GGGGGG" << std::optional<quint32>();
        // This row and the next four have the right number of characters after the prefix, so a
        // length check alone would let them through. Number conversions often accept a sign,
        // leading space or a second 0x, so every character has to be a hex digit.
        QTest::newRow("signed hex") << "#-1E90F" << std::optional<quint32>();
        QTest::newRow("plus sign") << "#+12345" << std::optional<quint32>();
        QTest::newRow("inner space") << "# 12345" << std::optional<quint32>();
        QTest::newRow("0x with a sign") << "0x+1234567" << std::optional<quint32>();
        QTest::newRow("doubled prefix") << "0x0x123456" << std::optional<quint32>();
    }
    void colors()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<quint32>, expected);
        QCOMPARE(parseColor(text), expected);
    }

    void defaults()
    {
        const ParsedCommandLine parsed = parse({ "quillmar-stamp", "--text", "ID only", "a.jpg", "b.png" });
        QCOMPARE(parsed.action, Action::Run);
        QCOMPARE(parsed.options.style.text, QStringLiteral("ID only"));
        QCOMPARE(parsed.options.style.color, kDefaultColor);
        QCOMPARE(parsed.options.style.opacity, 1.0);
        // Options that were not given stay empty, which keeps "not set" apart from an explicit 0,
        // as --text-gap has in everyOption().
        QVERIFY(!parsed.options.style.font && !parsed.options.style.fontSize && !parsed.options.style.textGap
            && !parsed.options.style.rowGap);
        QCOMPARE(parsed.options.outDir, QStringLiteral("."));
        // Only the lower bound is checked, so the default job count may change without breaking
        // this test.
        QVERIFY(parsed.options.jobs >= 1);
        QVERIFY(!parsed.options.quiet);
        QCOMPARE(parsed.options.files, QStringList({ "a.jpg", "b.png" }));
    }

    void everyOption()
    {
        const ParsedCommandLine parsed = parse({ "quillmar-stamp", "--text", "x", "--color", "blue", "--opacity", "0.3",
            "--font", "DejaVu Serif", "--font-size", "12.5", "--text-gap", "0", "--row-gap", "7", "--out", "/tmp/o",
            "--jobs", "3", "--quiet", "a.jpg" });
        // --quiet takes no value. If it swallowed the a.jpg after it, no file would be left and
        // the action would be UsageError, as in the "no files" row.
        QCOMPARE(parsed.action, Action::Run);
        QCOMPARE(parsed.options.style.color, paletteColorByName("Blue")->value);
        QCOMPARE(parsed.options.style.opacity, 0.3);
        QCOMPARE(parsed.options.style.font, std::optional<QString>(QStringLiteral("DejaVu Serif")));
        // Optionals are compared with plain ==, with no tolerance for rounding. 12.5, 0 and 7 are
        // all exact in binary, so that is enough here.
        QCOMPARE(parsed.options.style.fontSize, std::optional<double>(12.5));
        QCOMPARE(parsed.options.style.textGap, std::optional<double>(0));
        QCOMPARE(parsed.options.style.rowGap, std::optional<double>(7));
        QCOMPARE(parsed.options.outDir, QStringLiteral("/tmp/o"));
        QCOMPARE(parsed.options.jobs, 3);
        QVERIFY(parsed.options.quiet);
    }

    // Each row breaks one thing and keeps the rest valid, so the message can be tied to that
    // fault. The program name is left out here and added in usageErrors().
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no text") << QStringList { "a.jpg" } << "--text";
        QTest::newRow("empty text") << QStringList { "--text", "", "a.jpg" } << "--text";
        QTest::newRow("no files") << QStringList { "--text", "x" } << "No photos";
        QTest::newRow("unknown option") << QStringList { "--text", "x", "--frobnicate", "a.jpg" } << "frobnicate";
        QTest::newRow("bad colour") << QStringList { "--text", "x", "--color", "purple", "a.jpg" } << "purple";
        QTest::newRow("opacity above 1") << QStringList { "--text", "x", "--opacity", "1.5", "a.jpg" } << "--opacity";
        QTest::newRow("opacity not a number")
            << QStringList { "--text", "x", "--opacity", "half", "a.jpg" } << "--opacity";
        QTest::newRow("font size 0") << QStringList { "--text", "x", "--font-size", "0", "a.jpg" } << "--font-size";
        QTest::newRow("negative gap") << QStringList { "--text", "x", "--text-gap", "-1", "a.jpg" } << "--text-gap";
        QTest::newRow("infinite row gap") << QStringList { "--text", "x", "--row-gap", "inf", "a.jpg" } << "--row-gap";
        QTest::newRow("blank text") << QStringList { "--text", "   ", "a.jpg" } << "first line";
        QTest::newRow("blank first line") << QStringList { "--text", "\nX", "a.jpg" } << "first line";
        // Everything before the line feed is space, tab and carriage return, so the first line
        // must count as blank even though X follows.
        QTest::newRow("blank first line, CR LF") << QStringList { "--text", " \t\r\nX", "a.jpg" } << "first line";
        // U+2028 ends a line too. Splitting at "\n" only would see a single line containing X and
        // accept it.
        QTest::newRow("blank before a line separator")
            << QStringList { "--text", QString(QChar::LineSeparator) + "X", "a.jpg" } << "first line";
        QTest::newRow("absurd font size") << QStringList { "--text", "x", "--font-size", "1e6", "a.jpg" } << "to 10000";
        QTest::newRow("absurd gap") << QStringList { "--text", "x", "--row-gap", "1e300", "a.jpg" } << "up to 100000";
        QTest::newRow("zero jobs") << QStringList { "--text", "x", "--jobs", "0", "a.jpg" } << "--jobs";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const ParsedCommandLine parsed = parse(QStringList { "quillmar-stamp" } + arguments);
        QCOMPARE(parsed.action, Action::UsageError);
        QVERIFY2(parsed.message.contains(reason), qPrintable(parsed.message));
    }

    // The second line is not stamped, but a first line that is not blank is enough.
    void aTextWithABlankSecondLineIsAccepted()
    {
        const ParsedCommandLine parsed = parse({ "quillmar-stamp", "--text", "ID\n ", "a.jpg" });
        QCOMPARE(parsed.action, Action::Run);
    }

    void escapesControlCharacters_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("printed");
        QTest::newRow("plain") << QString::fromUtf8("passport ü 证件.jpg") << QString::fromUtf8("passport ü 证件.jpg");
        QTest::newRow("terminal escape") << "a\x1b[31mred.jpg"
                                         << "a\\x1B[31mred.jpg";
        QTest::newRow("line break and tab") << "a\nb\tc"
                                            << "a\\x0Ab\\x09c";
        // Built from QChar because a lone byte 0x9B in a string literal is not valid UTF-8 and
        // would not reach the function as U+009B.
        QTest::newRow("delete and C1") << QString("x") + QChar(0x7F) + QChar(0x9B) << "x\\x7F\\x9B";
        QTest::newRow("right-to-left override") << QString("invoice") + QChar(0x202E) + "gpj.exe"
                                                << "invoice\\u202Egpj.exe";
        // A backslash already in the name is doubled, so a file really called a\x41 cannot be
        // mistaken for one with an escaped character.
        QTest::newRow("backslash") << "a\\x41"
                                   << "a\\\\x41";
    }
    void escapesControlCharacters()
    {
        QFETCH(QString, line);
        QFETCH(QString, printed);
        QCOMPARE(escapeControlCharacters(line), printed);
    }

    void helpAndVersion()
    {
        // Neither --text nor a file is given, so help has to win over the checks for missing
        // arguments.
        const ParsedCommandLine help = parse({ "quillmar-stamp", "--help" });
        QCOMPARE(help.action, Action::Help);
        QVERIFY(help.message.contains(QLatin1String("--text")));
        QCOMPARE(parse({ "quillmar-stamp", "--version" }).action, Action::Version);
    }

    // --format, --quality and --long-edge: parsed into the output format, or a usage error
    // naming the option at fault.
    void outputFormat_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<OutputFormat>>("expected");
        QTest::addColumn<QString>("wrongOption");
        using Kind = OutputFormat::Kind;
        // Wraps the format so that the streamed type is exactly the column's type. Where a row
        // gives only two values, the third, the long edge, keeps its default.
        const auto ok = [](OutputFormat format) { return std::optional(format); };
        const std::optional<OutputFormat> refused;
        QTest::newRow("default png") << QStringList {} << ok({ Kind::Png, 90 }) << QString();
        QTest::newRow("jpeg, default quality")
            << QStringList { "--format", "jpeg" } << ok({ Kind::Jpeg, 90 }) << QString();
        QTest::newRow("JPG, any case") << QStringList { "--format", "JPG" } << ok({ Kind::Jpeg, 90 }) << QString();
        QTest::newRow("webp at 75") << QStringList { "--format", "webp", "--quality", "75" } << ok({ Kind::WebP, 75 })
                                    << QString();
        QTest::newRow("jpeg at 1") << QStringList { "--format", "jpeg", "--quality", "1" } << ok({ Kind::Jpeg, 1 })
                                   << QString();
        QTest::newRow("pdf") << QStringList { "--format", "pdf" } << ok({ Kind::Pdf, 90 }) << QString();
        QTest::newRow("PDF at 70, long edge 1600") << QStringList { "--format", "PDF", "--quality", "70", "--long-edge",
            "1600" } << ok({ Kind::Pdf, 70, 1600 }) << QString();
        QTest::newRow("png at a long edge")
            << QStringList { "--long-edge", "2560" } << ok({ Kind::Png, 90, 2560 }) << QString();
        QTest::newRow("long edge of one pixel")
            << QStringList { "--format", "jpeg", "--long-edge", "1" } << ok({ Kind::Jpeg, 90, 1 }) << QString();
        QTest::newRow("quality 0") << QStringList { "--format", "jpeg", "--quality", "0" } << refused << "--quality";
        QTest::newRow("quality 101") << QStringList { "--format", "jpeg", "--quality", "101" } << refused
                                     << "--quality";
        QTest::newRow("quality not whole")
            << QStringList { "--format", "jpeg", "--quality", "9.5" } << refused << "--quality";
        // 80 is within range, but the format is still the default PNG, for which the option itself
        // is refused. --long-edge, in contrast, is accepted for PNG above.
        QTest::newRow("quality for png") << QStringList { "--quality", "80" } << refused << "--quality";
        QTest::newRow("unknown format") << QStringList { "--format", "gif" } << refused << "--format";
        // The last value is too large for a 32-bit integer, and "-1600" must be read as the
        // option's value although it starts with a dash.
        for (const char *value : { "0", "-1600", "1.5", "1600px", "", "big", "99999999999" })
            QTest::addRow("long edge \"%s\"", value)
                << QStringList { "--long-edge", value } << refused << "--long-edge";
    }
    void outputFormat()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<OutputFormat>, expected);
        QFETCH(QString, wrongOption);
        const ParsedCommandLine parsed
            = parse(QStringList { "quillmar-stamp", "--text", "x" } + arguments + QStringList { "a.jpg" });
        // A refused row ends here, because dereferencing the empty expected value further down
        // would be undefined.
        if (!expected) {
            QCOMPARE(parsed.action, Action::UsageError);
            // Stricter than the contains() in usageErrors(): the message must open with the option
            // at fault, so a mention of it further on does not count.
            QVERIFY2(parsed.message.startsWith(wrongOption), qPrintable(parsed.message));
            return;
        }
        QCOMPARE(parsed.action, Action::Run);
        QCOMPARE(parsed.options.format, *expected);
    }
};

// Supplies main(). The .moc include after it is needed because a class with Q_OBJECT is defined in
// this .cpp and not in a header.
QTEST_MAIN(TestStampOptions)
#include "tst_stamp_options.moc"
