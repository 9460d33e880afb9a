// SPDX-License-Identifier: MIT
#pragma once

#include "texts/command_line_texts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// -h and --help. Not QCommandLineParser::addHelpOption(): it also offers --help-all, "with
// the options of Qt", which our programs never parse (they hand Qt no arguments, or parse
// theirs before Qt sees them), so the promise would be false; and its text is English only.
QCommandLineOption helpOption(const CommandLineTexts &texts);

// -v and --version, described in the texts' language.
QCommandLineOption versionOption(const CommandLineTexts &texts);

// What a program's --help shows.
struct HelpScreen {
    QString program; // "quillmar-stamp"
    QString description;
    QList<QCommandLineOption> options;
    QString argumentName; // "FILE"
    QString argumentSyntax; // "FILE..." on the usage line
    QString argumentDescription;
};

// The help in QCommandLineParser's layout (usage line, description, options, arguments) with
// its headings in the texts' language, wrapped to 80 columns; a Chinese character takes two.
QString helpText(const HelpScreen &screen, const CommandLineTexts &texts);

// Why parser.parse() failed, in the texts' language: QCommandLineParser only speaks English
// unless Qt's own catalogue is installed, and a program printing before its application
// object exists cannot install one.
QString parseErrorText(const QCommandLineParser &parser, const CommandLineTexts &texts);
