// SPDX-License-Identifier: MIT
#pragma once

#include "texts/command_line_texts.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

class HomePageState;
class QQmlApplicationEngine;

// What one start of the app was asked to do: quillmar [--help] [--version] [FILE...].
struct AppCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    QString message; // the help text, the version line, or what was wrong
    QStringList files; // for Run: absolute paths in argument order
};

// Parses the program's arguments (the first one is the program itself); the help and the
// usage errors are in the language of `texts`. Needs no application object, so that --help
// and --version answer without a display and before any store is opened.
AppCommandLine parseAppCommandLine(const QStringList &arguments, const CommandLineTexts &texts);

// The arguments as the process received them, their bytes kept (argument_bytes.h): a
// file's path opens by them, UTF-8 or not.
QStringList argumentsOf(int argc, char **argv);

// Prints the help text, the version line or the usage error and gives the exit status
// (0, or 2 for a usage error). Only for actions other than Run.
int answerWithoutWindow(const AppCommandLine &commandLine, const CommandLineTexts &texts);

// Why a file of the command line is not selected: it is no photo (missing, not a regular
// file, unreadable, not an image), or no room is left for it.
enum class FileRefusal { Missing, NotRegular, NotReadable, NotImage, NoRoom };
struct RefusedFile {
    QString path;
    FileRefusal why;
};

// The files of a command line split into those that become selected photos (in order,
// within `room`) and those left out, in argument order.
struct CommandLineFiles {
    QList<QUrl> photos;
    QList<RefusedFile> refused;
};
CommandLineFiles sortCommandLineFiles(const QStringList &files, int room);

// Why the file was left out, and "<path>: <why>", in the language of `texts`.
QString refusalReason(FileRefusal why, const CommandLineTexts &texts);
QString refusalLine(const RefusedFile &file, const CommandLineTexts &texts);

// Adds the files to the home screen through the same path as dropped files. Each file left
// out is printed on `printProblem` in the language of `printed` (the terminal's), and
// reported like a failed pick. A file that is no photo also shows in the window as a picked
// one that cannot be decoded does: as a tile with the error mark and its reason in the app's
// language, after the photos, while there is room.
void addCommandLineFiles(HomePageState &home, const QStringList &files, const CommandLineTexts &printed,
    const std::function<void(const QString &)> &printProblem);

// "quillmar: <problem>" on standard error, where the app prints what went wrong with its
// command line.
void printOnStandardError(const QString &problem);

// The home screen's state under the engine's root window; nullptr before it is loaded.
HomePageState *findHomePageState(QQmlApplicationEngine &engine);
