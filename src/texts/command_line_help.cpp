// SPDX-License-Identifier: MIT
#include "texts/command_line_help.h"

#include <QStringList>

#include <algorithm>

namespace {
// Lays out the --help screen and words parse errors for the terminal. helpText() measures the
// option names to place the description column, and appendEntry() fills both columns, with
// wrapped() breaking the text into lines. Widths are counted in terminal columns, not characters,
// so that Chinese text wraps at the right place.
constexpr qsizetype kLineWidth = 80;
// Past this, an option's description starts on the line below its names.
constexpr qsizetype kMaxNamesWidth = 32;

// Terminals give East Asian wide characters two columns.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Wide punctuation that must not begin a line.
bool closesText(char32_t c) { return QStringView(u"，。、；：！？）」』”’》").contains(QChar(c)); }

qsizetype columns(const QString &text)
{
    qsizetype width = 0;
    // Going through UCS-4 counts a character outside the BMP once, not as two surrogates.
    for (char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

// A piece of text that is never split across lines. spaceBefore keeps apart words that had a space
// between them from wide characters that merely may break there.
struct Word {
    QString text;
    bool spaceBefore = false;
};

// Words break at spaces; text in wide characters may break between any two of them.
QList<Word> words(const QString &text)
{
    QList<Word> result;
    bool space = false;
    bool lastWide = false;
    for (char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        // A run of spaces counts as one, and spaces at either end of the text vanish.
        if (c == U' ') {
            space = true;
            continue;
        }
        const bool wide = isWide(c);
        // A character extends the last word when both are narrow, or when it is closing
        // punctuation. "用 -h，看" gives "用", "-h，" (space before) and "看": the comma stays with the
        // option, and a line may break after it.
        const bool joins = !result.isEmpty() && !space && ((!wide && !lastWide) || closesText(c));
        if (joins)
            result.last().text += character;
        else
            result.append({ character, space && !result.isEmpty() });
        space = false;
        lastWide = wide;
    }
    return result;
}

QStringList wrapped(const QString &text, qsizetype width)
{
    QStringList lines;
    QString line;
    qsizetype lineWidth = 0;
    for (const Word &word : words(text)) {
        const qsizetype wordWidth = columns(word.text);
        const qsizetype gap = word.spaceBefore ? 1 : 0;
        // A word wider than the whole line is not cut: it gets a line of its own and runs past the
        // width. The check for an empty line keeps a blank one from being put before it.
        if (!line.isEmpty() && lineWidth + gap + wordWidth > width) {
            lines.append(line);
            line.clear();
            lineWidth = 0;
        }
        // The space is dropped where a line was just broken, so no line starts with one.
        if (!line.isEmpty() && gap) {
            line += QLatin1Char(' ');
            ++lineWidth;
        }
        line += word.text;
        lineWidth += wordWidth;
    }
    // Empty text still gives one empty line.
    if (!line.isEmpty() || lines.isEmpty())
        lines.append(line);
    return lines;
}

QString namesOf(const QCommandLineOption &option)
{
    QStringList names;
    // One-letter names take one dash, longer ones two, as in "-h, --help".
    for (const QString &name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" <") + option.valueName() + QLatin1Char('>');
    return text;
}

// "  names      description", the description wrapped in its own column.
void appendEntry(QString &out, const QString &names, const QString &description, qsizetype column)
{
    const QString indent(column, QLatin1Char(' '));
    QString first = QStringLiteral("  ") + names;
    // Names need two blanks after them to share the line. With column 14, "-h, --help" takes 2 +
    // 10 + 2 = 14 and just fits; anything longer sends the description to the next line, indented
    // to the same column.
    const bool fits = columns(first) + 2 <= column;
    const QStringList lines = wrapped(description, kLineWidth - column);
    out += fits ? first.leftJustified(column) : first + QLatin1Char('\n') + indent;
    out += lines.join(QLatin1Char('\n') + indent) + QLatin1Char('\n');
}
} // namespace

QCommandLineOption helpOption(const CommandLineTexts &texts)
{
    return QCommandLineOption({ QStringLiteral("h"), QStringLiteral("help") }, texts.helpOption);
}

QCommandLineOption versionOption(const CommandLineTexts &texts)
{
    return QCommandLineOption({ QStringLiteral("v"), QStringLiteral("version") }, texts.versionOption);
}

QString helpText(const HelpScreen &screen, const CommandLineTexts &texts)
{
    qsizetype namesWidth = columns(screen.argumentName);
    // Very long names do not push the column out: one of 40 columns counts as 32, so it puts the
    // column at 36 at most. The argument name is not capped.
    for (const QCommandLineOption &option : screen.options)
        namesWidth = std::max(namesWidth, std::min(columns(namesOf(option)), kMaxNamesWidth));
    const qsizetype column = 2 + namesWidth + 2;

    const QString usage
        = QStringList { screen.program, texts.optionsPlaceholder, screen.argumentSyntax }.join(QLatin1Char(' '));
    QString out = texts.usageLine.arg(usage) + QLatin1Char('\n');
    out += wrapped(screen.description, kLineWidth).join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    out += texts.optionsHeading + QLatin1Char('\n');
    for (const QCommandLineOption &option : screen.options)
        appendEntry(out, namesOf(option), option.description(), column);
    out += QLatin1Char('\n') + texts.argumentsHeading + QLatin1Char('\n');
    appendEntry(out, screen.argumentName, screen.argumentDescription, column);
    return out;
}

QString parseErrorText(const QCommandLineParser &parser, const CommandLineTexts &texts)
{
    QStringList unknown = parser.unknownOptionNames();
    // The parser reports the names without dashes; they are put back by length, as in namesOf().
    for (QString &name : unknown)
        name.prepend(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"));
    if (unknown.size() == 1)
        return texts.unknownOption.arg(unknown.constFirst());
    if (unknown.size() > 1)
        return texts.unknownOptions.arg(unknown.join(QStringLiteral(", ")));
    // The other two failures name the argument between quotes; the parser's own English
    // sentence tells which failure it was.
    QString error = parser.errorText();
    const qsizetype open = error.indexOf(QLatin1Char('\''));
    // The last quote, not the next one, so that an argument containing a quote itself is taken
    // whole.
    const qsizetype close = error.lastIndexOf(QLatin1Char('\''));
    if (open >= 0 && close > open) {
        const QString argument = error.mid(open + 1, close - open - 1);
        // The sentence is rebuilt through the parser's own tr() and compared whole, so the match
        // also holds when a Qt catalogue has translated both, provided it keeps these quotes. For
        // "Missing value after '--output'." the argument is "--output".
        if (error == QCommandLineParser::tr("Missing value after '%1'.").arg(argument))
            return texts.missingValue.arg(argument);
        if (error == QCommandLineParser::tr("Unexpected value after '%1'.").arg(argument))
            return texts.unexpectedValue.arg(argument);
    }
    // A failure not recognised above keeps the parser's own wording rather than losing its reason.
    return error;
}
