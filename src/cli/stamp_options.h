// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine/output_format.h"
#include "core/models/qm_color.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one run of quillmar-stamp was asked to do.
struct StampOptions {
    QString text;
    quint32 color = kDefaultColor;
    double opacity = 1.0;
    std::optional<QString> font;
    std::optional<double> fontSize;
    std::optional<double> textGap;
    std::optional<double> rowGap;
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

// Parses the program's arguments (the first one is the program itself).
ParsedCommandLine parseCommandLine(const QStringList &arguments);

// A palette name in any case ("grey", "RED"), "#RRGGBB" or "0xAARRGGBB".
std::optional<quint32> parseColor(const QString &text);
