// SPDX-License-Identifier: MIT
#include "startup/app_command_line.h"

#include "base/runtime/app_manager.h"
#include "core/i18n/locale_settings.h"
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
#include <optional>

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
std::optional<FileRefusal> whyNotAPhoto(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileRefusal::Missing;
    if (!info.isFile())
        return FileRefusal::NotRegular;
    if (!info.isReadable())
        return FileRefusal::NotReadable;
    if (!QImageReader(path).canRead() && !isHeif(fileHeader(path)))
        return FileRefusal::NotImage;
    return std::nullopt;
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
        if (const std::optional<FileRefusal> why = whyNotAPhoto(path))
            sorted.refused.append({ path, *why });
        else if (sorted.photos.size() >= room)
            sorted.refused.append({ path, FileRefusal::NoRoom });
        else
            sorted.photos << QUrl::fromLocalFile(path);
    }
    return sorted;
}

QString refusalReason(FileRefusal why, const CommandLineTexts &texts)
{
    switch (why) {
    case FileRefusal::Missing:
        return texts.fileMissing;
    case FileRefusal::NotRegular:
        return texts.fileNotRegular;
    case FileRefusal::NotReadable:
        return texts.fileNotReadable;
    case FileRefusal::NotImage:
        return texts.fileNotImage;
    case FileRefusal::NoRoom:
        break;
    }
    return texts.fileLeftOut.arg(ImageListModel::kMaxImages);
}

QString refusalLine(const RefusedFile &file, const CommandLineTexts &texts)
{
    return QStringLiteral("%1: %2").arg(file.path, refusalReason(file.why, texts));
}

void addCommandLineFiles(HomePageState &home, const QStringList &files, const CommandLineTexts &printed,
    const std::function<void(const QString &)> &printProblem)
{
    const CommandLineFiles sorted = sortCommandLineFiles(files, ImageListModel::kMaxImages - home.images()->count());
    QList<RefusedFile> unusable;
    for (const RefusedFile &file : sorted.refused) {
        printProblem(refusalLine(file, printed));
        // Error reports are read by the developers, in English.
        reportUncaughtError(refusalLine(file, commandLineTexts(AppLocale::en)), QString());
        if (file.why != FileRefusal::NoRoom)
            unusable.append(file);
    }
    const int room = ImageListModel::kMaxImages - home.images()->count() - int(sorted.photos.size());
    const QList<RefusedFile> shown = unusable.mid(0, std::max(0, room));
    QPointer<HomePageState> target(&home);
    const auto showUnusable = [target, shown] {
        if (!target)
            return;
        const CommandLineTexts &texts = commandLineTexts(LocaleSettings::instance().currentLocale());
        for (const RefusedFile &file : shown) {
            target->images()->append({ FileWrapper { file.path, QByteArray(), QFileInfo(file.path).fileName() } });
            target->images()->markFailed(target->images()->keys().constLast(), refusalReason(file.why, texts));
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
