// SPDX-License-Identifier: MIT
#include "cli/stamp_options.h"

#include "texts/command_line_help.h"

#include <QCommandLineParser>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace {
// Turns the argument list into a checked request: run, show help, show the version, or report a
// usage error. parseCommandLine() declares the options, lets QCommandLineParser split the
// arguments and returns at the first problem, so a run reports one error. Style numbers are
// gathered into a StampStyle and judged together by its validate(), whose failing field is matched
// back to an option for the message; jobs, quality and long edge are checked on the spot.
// parseColor() tries palette names before hex digits.
bool isHexDigit(QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); }

// Takes exactly `count` digits or nothing. The callers ask for 6 or 8, so the value fits 32 bits.
std::optional<quint32> parseHex(const QString &digits, int count)
{
    // toUInt alone would also take a sign, white space or a "0x" prefix.
    if (digits.size() != count || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // QChar::isDigit() also accepts digits of other scripts, so toUInt() has the last word through
    // ok.
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

// A finite number; its range is the style's to judge.
std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString paletteNames()
{
    QStringList names;
    for (const QMColor &color : palette())
        names.append(color.name);
    return names.join(QStringLiteral(", "));
}

// The values an option of the style takes, in the words of its usage error.
QString allowedRange(StyleProblem::Field field, const CommandLineTexts &texts)
{
    switch (field) {
    case StyleProblem::Field::Opacity:
        return texts.rangeOpacity.arg(kMinOpacity);
    case StyleProblem::Field::FontSize:
        return texts.rangeFontSize.arg(kMinFontSize).arg(kMaxFontSize, 0, 'f', 0);
    case StyleProblem::Field::TextGap:
    case StyleProblem::Field::RowGap:
        return texts.rangeGap.arg(kMaxGap, 0, 'f', 0);
    case StyleProblem::Field::Text:
    case StyleProblem::Field::TextLength:
        break;
    }
    // The two text fields have no range to quote; parseCommandLine() words their errors itself.
    return {};
}

ParsedCommandLine usageError(const QString &message) { return { ParsedCommandLine::Action::UsageError, {}, message }; }
} // namespace

std::optional<quint32> parseColor(const QString &text)
{
    if (const auto named = paletteColorByName(text))
        return named->value;
    if (text.startsWith(QLatin1Char('#'))) {
        const auto rgb = parseHex(text.mid(1), 6);
        // Six digits carry no alpha, so the colour is made opaque: "#FF8000" gives 0xFFFF8000.
        return rgb ? std::optional<quint32>(0xFF000000u | *rgb) : std::nullopt;
    }
    // Here the alpha comes from the user and all eight digits are required: "0x80FF0000" keeps
    // alpha 0x80, while "0xFF0000" is refused.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseHex(text.mid(2), 8);
    return std::nullopt;
}

ParsedCommandLine parseCommandLine(const QStringList &arguments, const CommandLineTexts &texts)
{
    const QCommandLineOption help = helpOption(texts);
    const QCommandLineOption version = versionOption(texts);
    const QCommandLineOption text(
        { QStringLiteral("t"), QStringLiteral("text") }, texts.stampTextOption, QStringLiteral("TEXT"));
    // The default goes through parseColor() like a typed value, so it must remain a name the
    // palette knows, or every run without --color would end in a usage error.
    const QCommandLineOption color({ QStringLiteral("c"), QStringLiteral("color") },
        texts.stampColorOption.arg(paletteNames()), QStringLiteral("COLOR"), QStringLiteral("Grey"));
    // The default "1" is not what sets the opacity: the loop below skips options that are not set,
    // and the style keeps its own initial value.
    const QCommandLineOption opacity(
        QStringLiteral("opacity"), texts.stampOpacityOption, QStringLiteral("0..1"), QStringLiteral("1"));
    const QCommandLineOption font(QStringLiteral("font"), texts.stampFontOption, QStringLiteral("FAMILY"));
    const QCommandLineOption fontSize(
        QStringLiteral("font-size"), texts.stampFontSizeOption.arg(initialFontSize()), QStringLiteral("PX"));
    const QCommandLineOption textGap(
        QStringLiteral("text-gap"), texts.stampTextGapOption.arg(initialGap()), QStringLiteral("PX"));
    const QCommandLineOption rowGap(
        QStringLiteral("row-gap"), texts.stampRowGapOption.arg(initialGap()), QStringLiteral("PX"));
    const QCommandLineOption outDir({ QStringLiteral("o"), QStringLiteral("out") }, texts.stampOutOption,
        QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption jobs(
        { QStringLiteral("j"), QStringLiteral("jobs") }, texts.stampJobsOption, QStringLiteral("N"));
    const QCommandLineOption quiet({ QStringLiteral("q"), QStringLiteral("quiet") }, texts.stampQuietOption);
    const QCommandLineOption format(
        QStringLiteral("format"), texts.stampFormatOption, QStringLiteral("FORMAT"), QStringLiteral("png"));
    const QCommandLineOption quality(
        QStringLiteral("quality"), texts.stampQualityOption.arg(kDefaultLossyQuality), QStringLiteral("1..100"));
    const QCommandLineOption longEdge(QStringLiteral("long-edge"),
        texts.stampLongEdgeOption.arg(kEmailLongEdge).arg(kLargeLongEdge), QStringLiteral("PX"));
    const QList<QCommandLineOption> allOptions { help, version, text, color, opacity, font, fontSize, textGap, rowGap,
        outDir, jobs, quiet, format, quality, longEdge };
    QCommandLineParser parser;
    parser.addOptions(allOptions);

    // parse() only reports failure, where process() would print Qt's own message and exit. An
    // unknown option is therefore an error even beside --help.
    if (!parser.parse(arguments))
        return usageError(parseErrorText(parser, texts));
    // Help and version are answered before the text and files are required, so "--help" works
    // alone; with both given, help wins.
    if (parser.isSet(help)) {
        const HelpScreen screen { QStringLiteral("quillmar-stamp"), texts.stampDescription, allOptions,
            QStringLiteral("FILE"), QStringLiteral("FILE..."), texts.stampFilesArgument };
        return { ParsedCommandLine::Action::Help, {}, helpText(screen, texts) };
    }
    if (parser.isSet(version))
        return { ParsedCommandLine::Action::Version, {}, {} };

    StampOptions options;
    // An alias into `options`: all that is written through `style` below is part of the result
    // returned at the end.
    StampStyle &style = options.style;
    style.text = parser.value(text);
    if (style.text.isEmpty())
        return usageError(texts.missingText);
    options.files = parser.positionalArguments();
    if (options.files.isEmpty())
        return usageError(texts.noPhotos);

    const auto parsedColor = parseColor(parser.value(color));
    if (!parsedColor)
        return usageError(texts.unknownColour.arg(parser.value(color), paletteNames()));
    style.color = *parsedColor;
    if (parser.isSet(font))
        style.font = parser.value(font);

    // Numbers are read here; whether they make a stamp is the style's one check.
    struct Number {
        StyleProblem::Field field;
        // A reference, so the option objects above must outlive the table.
        const QCommandLineOption &option;
        std::function<void(double)> set;
    };
    const Number numbers[] = {
        { StyleProblem::Field::Opacity, opacity, [&](double value) { style.opacity = value; } },
        { StyleProblem::Field::FontSize, fontSize, [&](double value) { style.fontSize = value; } },
        { StyleProblem::Field::TextGap, textGap, [&](double value) { style.textGap = value; } },
        { StyleProblem::Field::RowGap, rowGap, [&](double value) { style.rowGap = value; } },
    };
    for (const Number &number : numbers) {
        // An option left out must not touch the style, whose initial value then stands.
        if (!parser.isSet(number.option))
            continue;
        // NaN fails every range, so a value that is not a number gets its option's message.
        number.set(parseNumber(parser.value(number.option)).value_or(std::nan("")));
    }
    // Runs after all four numbers are stored. For "--opacity abc" the stored NaN makes validate()
    // name Opacity, and the message quotes "abc" from the parser, since the style no longer holds
    // it.
    if (const auto problem = style.validate()) {
        const auto option = std::find_if(std::begin(numbers), std::end(numbers),
            [&](const Number &number) { return number.field == problem->field; });
        // Has to precede the end() test: TextLength is not in the table either, and would
        // otherwise be reported as blank text.
        if (problem->field == StyleProblem::Field::TextLength)
            return usageError(texts.textTooLong.arg(kMaxTextLength).arg(style.text.size()));
        if (option == std::end(numbers))
            return usageError(texts.blankText);
        // All three values go into a single arg() call, so a "%1" typed by the user is not taken
        // for a place marker by a later one.
        return usageError(texts.optionRange.arg(
            option->option.names().constLast(), allowedRange(problem->field, texts), parser.value(option->option)));
    }

    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobs)) {
        bool ok = false;
        options.jobs = parser.value(jobs).toInt(&ok);
        // toInt() clears ok for "2x" or an overflowing number; "0" and "-1" parse, and the lower
        // bound refuses them.
        if (!ok || options.jobs < 1)
            return usageError(texts.badJobs.arg(parser.value(jobs)));
    }

    // Resolved before the quality, which is only accepted for some formats.
    const auto formatKind = outputFormatKind(parser.value(format));
    if (!formatKind)
        return usageError(texts.badFormat.arg(parser.value(format)));
    options.format.kind = *formatKind;
    options.format.quality = kDefaultLossyQuality;
    if (parser.isSet(quality)) {
        // PNG is also the default, so --quality without --format is refused here instead of being
        // silently ignored.
        if (options.format.kind == OutputFormat::Kind::Png)
            return usageError(texts.qualityForPng);
        bool ok = false;
        options.format.quality = parser.value(quality).toInt(&ok);
        if (!ok || options.format.quality < 1 || options.format.quality > 100)
            return usageError(texts.badQuality.arg(parser.value(quality)));
    }
    // When the option is absent, longEdge keeps the initial value OutputFormat gives it.
    if (parser.isSet(longEdge)) {
        bool ok = false;
        options.format.longEdge = parser.value(longEdge).toInt(&ok);
        if (!ok || options.format.longEdge < 1)
            return usageError(texts.badLongEdge.arg(parser.value(longEdge)));
    }

    options.outDir = parser.value(outDir);
    options.quiet = parser.isSet(quiet);
    // The only way to Run: each check above has passed, so the caller can use the options as they
    // are.
    return { ParsedCommandLine::Action::Run, options, {} };
}
