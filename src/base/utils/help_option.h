// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineOption>
#include <QStringList>

// -h and --help. Not QCommandLineParser::addHelpOption(): it also offers --help-all, "with
// the options of Qt", which our programs never parse (they hand Qt no arguments, or parse
// theirs before Qt sees them), so the promise would be false.
inline QCommandLineOption helpOption()
{
    return QCommandLineOption(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Displays help on commandline options."));
}
