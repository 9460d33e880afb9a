// SPDX-License-Identifier: MIT
#pragma once

#include "engine/encode/output_format.h"
#include "engine/stamp/qm_color.h"
#include "engine/stamp/stamp_style.h"
#include "texts/command_line_texts.h"

#include <QString>
#include <QStringList>

#include <optional>

// The style before any option: the palette's default colour, the renderer's own sizes.
inline StampStyle defaultStampStyle()
{
    StampStyle style;
    style.color = kDefaultColor;
    return style;
}

// What one run of quillmar-stamp was asked to do.
struct StampOptions {
    StampStyle style = defaultStampStyle();
    QString outDir;
    int jobs = 1;
    bool quiet = false;
    QStringList files;
    OutputFormat format; // PNG unless --format says otherwise
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::UsageError;
    StampOptions options; // for Run
    QString message; // the help text for Help, the reason for UsageError
};

// Parses the program's arguments (the first one is the program itself); the help and the
// usage errors are in the language of `texts`.
ParsedCommandLine parseCommandLine(const QStringList &arguments, const CommandLineTexts &texts);

// A palette name in any case ("grey", "RED"), "#RRGGBB" or "0xAARRGGBB".
std::optional<quint32> parseColor(const QString &text);
