// SPDX-License-Identifier: MIT
#include "startup/app_command_line.h"

#include "base/runtime/app_manager.h"
#include "core/runtime/error_reporting.h"
#include "engine/decode/heif_decoder.h"
#include "texts/command_line_help.h"
#include "ui/home/home_page_state.h"
#include "ui/home/image_list_model.h"
#include "ui/home/watermark_jobs.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr auto kProgram = "quillmar";
constexpr int kUsageError = 2;

AppCommandLine usageError(const QString &message) { return { AppCommandLine::Action::UsageError, message, {} }; }

// File managers pass paths for %F, but some launchers hand over file:// URLs.
QString absolutePathOf(const QString &argument)
{
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    return QFileInfo(path).absoluteFilePath();
}

void printLine(FILE *stream, const QString &line)
{
    std::fputs(qUtf8Printable(line), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Enough of a file to tell its format: Qt has no reader to ask for HEIF.
QByteArray fileHeader(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// Only the header is read: the whole file is read once, by the same reader as a pick.
QString whyNotAPhoto(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    if (!info.isReadable())
        return QStringLiteral("permission denied");
    if (!QImageReader(path).canRead() && !isHeif(fileHeader(path)))
        return QStringLiteral("not an image this app can open");
    return {};
}
} // namespace

AppCommandLine parseAppCommandLine(const QStringList &arguments, const CommandLineTexts &texts)
{
    const QCommandLineOption help = helpOption(texts);
    const QCommandLineOption version = versionOption(texts);
    QCommandLineParser parser;
    parser.addOptions({ help, version });

    if (!parser.parse(arguments))
        return usageError(parseErrorText(parser, texts));
    if (parser.isSet(help)) {
        const HelpScreen screen { QLatin1String(kProgram), texts.appDescription, { help, version },
            QStringLiteral("FILE"), QStringLiteral("[FILE...]"), texts.appFilesArgument };
        return { AppCommandLine::Action::Help, helpText(screen, texts), {} };
    }
    if (parser.isSet(version)) {
        initApp();
        const QString line = QStringLiteral("%1 %2").arg(QLatin1String(kProgram), appVersion());
        return { AppCommandLine::Action::Version, line, {} };
    }

    AppCommandLine run;
    const QStringList positional = parser.positionalArguments();
    for (const QString &argument : positional)
        run.files << absolutePathOf(argument);
    return run;
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int answerWithoutWindow(const AppCommandLine &commandLine, const CommandLineTexts &texts)
{
    switch (commandLine.action) {
    case AppCommandLine::Action::Help:
        std::fputs(qUtf8Printable(commandLine.message), stdout);
        return 0;
    case AppCommandLine::Action::Version:
        printLine(stdout, commandLine.message);
        return 0;
    case AppCommandLine::Action::UsageError:
    case AppCommandLine::Action::Run:
        break;
    }
    printOnStandardError(commandLine.message);
    printLine(stderr, texts.tryHelp.arg(QLatin1String(kProgram)));
    return kUsageError;
}

void printOnStandardError(const QString &problem)
{
    printLine(stderr, QStringLiteral("%1: %2").arg(QLatin1String(kProgram), problem));
}

CommandLineFiles sortCommandLineFiles(const QStringList &files, int room)
{
    CommandLineFiles sorted;
    for (const QString &path : files) {
        if (const QString reason = whyNotAPhoto(path); !reason.isEmpty()) {
            sorted.refused << QStringLiteral("%1: %2").arg(path, reason);
            sorted.unusable << qMakePair(path, reason);
        } else if (sorted.photos.size() >= room) {
            sorted.refused << QStringLiteral("%1: left out, at most %2 photos can be selected")
                                  .arg(path)
                                  .arg(ImageListModel::kMaxImages);
        } else {
            sorted.photos << QUrl::fromLocalFile(path);
        }
    }
    return sorted;
}

void addCommandLineFiles(
    HomePageState &home, const QStringList &files, const std::function<void(const QString &)> &printProblem)
{
    const CommandLineFiles sorted = sortCommandLineFiles(files, ImageListModel::kMaxImages - home.images()->count());
    for (const QString &problem : sorted.refused) {
        printProblem(problem);
        reportUncaughtError(problem, QString());
    }
    const int room = ImageListModel::kMaxImages - home.images()->count() - int(sorted.photos.size());
    const QList<QPair<QString, QString>> shown = sorted.unusable.mid(0, std::max(0, room));
    QPointer<HomePageState> target(&home);
    const auto showUnusable = [target, shown] {
        if (!target)
            return;
        for (const auto &[path, reason] : shown) {
            target->images()->append({ FileWrapper { path, QByteArray(), QFileInfo(path).fileName() } });
            target->images()->markFailed(target->images()->keys().constLast(), reason);
        }
    };
    if (sorted.photos.isEmpty()) {
        showUnusable();
        return;
    }
    if (!shown.isEmpty()) {
        // After the photos, which are read in the background.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&home.jobs(), &WatermarkJobs::pickFinished, &home, [connection, showUnusable] {
            QObject::disconnect(*connection);
            showUnusable();
        });
    }
    home.addDroppedFiles(sorted.photos);
}

HomePageState *findHomePageState(QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : roots.constFirst()->findChild<HomePageState *>();
}
