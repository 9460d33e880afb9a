// SPDX-License-Identifier: MIT
#include "cli/stamp_options.h"

#include "core/engine/watermark_renderer.h"

#include <QCommandLineParser>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <cmath>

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

// A finite number at least `minimum` (or above it, when `exclusive`).
std::optional<double> parseNumber(const QString &text, double minimum, bool exclusive)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < minimum || (exclusive && value == minimum))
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

bool isFirstLineBlank(const QString &text)
{
    const auto lineEnd = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    });
    return QStringView(text.begin(), lineEnd).trimmed().isEmpty();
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
        "Stamps a text over photos as rows of repeated copies along each photo's diagonal and saves the results as "
        "PNG files named after their source and the current time. Existing files are never replaced."));
    const QCommandLineOption helpOption = parser.addHelpOption();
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
    if (parser.isSet(helpOption))
        return { ParsedCommandLine::Action::Help, {}, parser.helpText() };
    if (parser.isSet(versionOption))
        return { ParsedCommandLine::Action::Version, {}, {} };

    StampOptions options;
    options.text = parser.value(text);
    if (options.text.isEmpty())
        return usageError(QStringLiteral("Missing --text: the watermark text is required."));
    // Only the first line is stamped; a blank one would stamp nothing and still succeed.
    if (isFirstLineBlank(options.text))
        return usageError(
            QStringLiteral("--text must start with a line that is not blank: only the first line is stamped."));
    options.files = parser.positionalArguments();
    if (options.files.isEmpty())
        return usageError(QStringLiteral("No photos given."));

    const auto parsedColor = parseColor(parser.value(color));
    if (!parsedColor)
        return usageError(QStringLiteral("Unknown colour \"%1\": use %2, #RRGGBB or 0xAARRGGBB.")
                              .arg(parser.value(color), paletteNames()));
    options.color = *parsedColor;

    const auto parsedOpacity = parseNumber(parser.value(opacity), 0.0, false);
    if (!parsedOpacity || *parsedOpacity > 1.0)
        return usageError(
            QStringLiteral("--opacity must be a number from 0 to 1, got \"%1\".").arg(parser.value(opacity)));
    options.opacity = *parsedOpacity;

    if (parser.isSet(font))
        options.font = parser.value(font);

    struct Length {
        const QCommandLineOption &option;
        std::optional<double> &target;
        bool positive;
        double maximum;
    };
    for (const Length &length : { Length { fontSize, options.fontSize, true, kMaxFontSize },
             Length { textGap, options.textGap, false, kMaxGap }, Length { rowGap, options.rowGap, false, kMaxGap } }) {
        if (!parser.isSet(length.option))
            continue;
        length.target = parseNumber(parser.value(length.option), 0.0, length.positive);
        if (!length.target || *length.target > length.maximum) {
            return usageError(QStringLiteral("--%1 must be a %2 number of pixels up to %3, got \"%4\".")
                                  .arg(length.option.names().constLast(),
                                      length.positive ? QStringLiteral("positive") : QStringLiteral("non-negative"))
                                  .arg(length.maximum, 0, 'f', 0)
                                  .arg(parser.value(length.option)));
        }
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
