// SPDX-License-Identifier: MIT
#include "cli/stamp_options.h"

#include "base/utils/help_option.h"
#include <QCommandLineParser>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace {
bool isHexDigit(QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); }

std::optional<quint32> parseHex(const QString &digits, int count)
{
    // toUInt alone would also take a sign, white space or a "0x" prefix.
    if (digits.size() != count || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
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
QString allowedRange(StyleProblem::Field field)
{
    switch (field) {
    case StyleProblem::Field::Opacity:
        return QStringLiteral("a number from 0 to 1");
    case StyleProblem::Field::FontSize:
        return QStringLiteral("a positive number of pixels up to %1").arg(kMaxFontSize, 0, 'f', 0);
    case StyleProblem::Field::TextGap:
    case StyleProblem::Field::RowGap:
        return QStringLiteral("a non-negative number of pixels up to %1").arg(kMaxGap, 0, 'f', 0);
    case StyleProblem::Field::Text:
        break;
    }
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
        return rgb ? std::optional<quint32>(0xFF000000u | *rgb) : std::nullopt;
    }
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseHex(text.mid(2), 8);
    return std::nullopt;
}

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stamps a text over photos as rows of repeated copies along each photo's diagonal and saves the results "
        "(PNG unless --format says otherwise) named after their source and the current time. Existing files are "
        "never replaced."));
    const QCommandLineOption help = helpOption();
    parser.addOption(help);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption text({ QStringLiteral("t"), QStringLiteral("text") },
        QStringLiteral("The watermark text (required)."), QStringLiteral("TEXT"));
    const QCommandLineOption color({ QStringLiteral("c"), QStringLiteral("color") },
        QStringLiteral("Text colour: %1 (any case), #RRGGBB or 0xAARRGGBB. Default: Grey.").arg(paletteNames()),
        QStringLiteral("COLOR"), QStringLiteral("Grey"));
    const QCommandLineOption opacity(QStringLiteral("opacity"),
        QStringLiteral("Opacity of the text, 0 to 1. Default: 1."), QStringLiteral("0..1"), QStringLiteral("1"));
    const QCommandLineOption font(
        QStringLiteral("font"), QStringLiteral("Font family. Default: the system's font."), QStringLiteral("FAMILY"));
    const QCommandLineOption fontSize(QStringLiteral("font-size"),
        QStringLiteral("Font size in pixels of the photo. Default: %1.").arg(initialFontSize()), QStringLiteral("PX"));
    const QCommandLineOption textGap(QStringLiteral("text-gap"),
        QStringLiteral("Gap between copies in a row, in pixels. Default: %1.").arg(initialGap()), QStringLiteral("PX"));
    const QCommandLineOption rowGap(QStringLiteral("row-gap"),
        QStringLiteral("Gap between rows, in pixels. Default: %1.").arg(initialGap()), QStringLiteral("PX"));
    const QCommandLineOption outDir({ QStringLiteral("o"), QStringLiteral("out") },
        QStringLiteral("Folder for the stamped files, created if missing. Default: the current folder."),
        QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption jobs({ QStringLiteral("j"), QStringLiteral("jobs") },
        QStringLiteral("Photos stamped at the same time. Default: the number of processor cores."),
        QStringLiteral("N"));
    const QCommandLineOption quiet({ QStringLiteral("q"), QStringLiteral("quiet") },
        QStringLiteral("Report failures only: no progress lines, no summary."));
    const QCommandLineOption format(QStringLiteral("format"),
        QStringLiteral("Output format: png (lossless, keeps the source's extension in the name), jpeg or webp "
                       "(much smaller, named .jpg or .webp). Default: png."),
        QStringLiteral("FORMAT"), QStringLiteral("png"));
    const QCommandLineOption quality(QStringLiteral("quality"),
        QStringLiteral("Quality of jpeg and webp output, 1 to 100. Default: %1.").arg(kDefaultLossyQuality),
        QStringLiteral("1..100"));
    parser.addOptions({ text, color, opacity, font, fontSize, textGap, rowGap, outDir, jobs, quiet, format, quality });
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Photos to stamp."), QStringLiteral("FILE..."));

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return { ParsedCommandLine::Action::Help, {}, parser.helpText() };
    if (parser.isSet(versionOption))
        return { ParsedCommandLine::Action::Version, {}, {} };

    StampOptions options;
    StampStyle &style = options.style;
    style.text = parser.value(text);
    if (style.text.isEmpty())
        return usageError(QStringLiteral("Missing --text: the watermark text is required."));
    options.files = parser.positionalArguments();
    if (options.files.isEmpty())
        return usageError(QStringLiteral("No photos given."));

    const auto parsedColor = parseColor(parser.value(color));
    if (!parsedColor)
        return usageError(QStringLiteral("Unknown colour \"%1\": use %2, #RRGGBB or 0xAARRGGBB.")
                              .arg(parser.value(color), paletteNames()));
    style.color = *parsedColor;
    if (parser.isSet(font))
        style.font = parser.value(font);

    // Numbers are read here; whether they make a stamp is the style's one check.
    struct Number {
        StyleProblem::Field field;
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
        if (!parser.isSet(number.option))
            continue;
        // NaN fails every range, so a value that is not a number gets its option's message.
        number.set(parseNumber(parser.value(number.option)).value_or(std::nan("")));
    }
    if (const auto problem = style.validate()) {
        const auto option = std::find_if(std::begin(numbers), std::end(numbers),
            [&](const Number &number) { return number.field == problem->field; });
        if (option == std::end(numbers))
            return usageError(
                QStringLiteral("--text must start with a line that is not blank: only the first line is stamped."));
        return usageError(
            QStringLiteral("--%1 must be %2, got \"%3\".")
                .arg(option->option.names().constLast(), allowedRange(problem->field), parser.value(option->option)));
    }

    options.jobs = QThread::idealThreadCount();
    if (parser.isSet(jobs)) {
        bool ok = false;
        options.jobs = parser.value(jobs).toInt(&ok);
        if (!ok || options.jobs < 1)
            return usageError(
                QStringLiteral("--jobs must be a whole number of at least 1, got \"%1\".").arg(parser.value(jobs)));
    }

    const auto formatKind = outputFormatKind(parser.value(format));
    if (!formatKind)
        return usageError(QStringLiteral("--format must be png, jpeg or webp, got \"%1\".").arg(parser.value(format)));
    options.format.kind = *formatKind;
    options.format.quality = kDefaultLossyQuality;
    if (parser.isSet(quality)) {
        if (options.format.kind == OutputFormat::Kind::Png)
            return usageError(QStringLiteral("--quality applies to jpeg and webp output only: PNG is lossless."));
        bool ok = false;
        options.format.quality = parser.value(quality).toInt(&ok);
        if (!ok || options.format.quality < 1 || options.format.quality > 100)
            return usageError(QStringLiteral("--quality must be a whole number from 1 to 100, got \"%1\".")
                                  .arg(parser.value(quality)));
    }

    options.outDir = parser.value(outDir);
    options.quiet = parser.isSet(quiet);
    return { ParsedCommandLine::Action::Run, options, {} };
}
