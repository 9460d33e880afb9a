// SPDX-License-Identifier: MIT
#include "startup/app_command_line.h"

#include "base/runtime/app_manager.h"
#include "base/utils/argument_bytes.h"
#include "base/utils/local_file_url.h"
#include "core/i18n/locale_settings.h"
#include "core/runtime/error_reporting.h"
#include "engine/decode/heif_decoder.h"
#include "engine/io/unique_fd.h"
#include "texts/command_line_help.h"
#include "ui/home/home_page_state.h"
#include "ui/home/image_list_model.h"
#include "ui/home/watermark_jobs.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Printed as the program name in the help, the version line, the prefix of each problem and the
// hint to try the help.
constexpr auto kProgram = "quillmar";
constexpr int kUsageError = 2;

AppCommandLine usageError(const QString &message) { return { AppCommandLine::Action::UsageError, message, {} }; }

// File managers pass paths for %F, but some launchers hand over file:// URLs.
QString absolutePathOf(const QString &argument)
{
    const QUrl url(argument);
    // Only a file URL is converted. Any other argument, such as "a.png" or an http address, is
    // taken as a path just as it was typed.
    const QString path = url.isLocalFile() ? localFilePath(url) : argument;
    // Made absolute as text: QFileInfo passes a relative path through UTF-8, which loses
    // the bytes of a name that is not.
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // get_current_dir_name() allocates its result with malloc, so free releases it. It gives null
    // on failure, and QDir::currentPath() then stands in.
    const std::unique_ptr<char, decltype(&std::free)> current(::get_current_dir_name(), &std::free);
    // In /home/u, the argument "../a.png" becomes "/home/u/../a.png" and is cleaned to
    // "/home/a.png".
    return QDir::cleanPath((current ? decodeArgument(current.get()) : QDir::currentPath()) + QLatin1Char('/') + path);
}

void printLine(FILE *stream, const QString &line)
{
    std::fputs(qUtf8Printable(line), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Enough of a file to tell its format.
constexpr qint64 kHeaderBytes = 64;

// Only the header is read: the whole file is read once, by the same reader as a pick. The
// file is found by its path's bytes, which Qt's own file classes would turn into UTF-8.
std::optional<FileRefusal> whyNotAPhoto(const QString &path)
{
    const QByteArray bytes = encodeArgument(path);
    struct stat info { };
    // stat follows symbolic links, so a link to a photo is accepted and a dangling one counts as
    // missing.
    if (::stat(bytes.constData(), &info) != 0)
        return FileRefusal::Missing;
    if (!S_ISREG(info.st_mode))
        return FileRefusal::NotRegular;
    // O_NONBLOCK keeps the open from waiting for a writer if the path has become a FIFO since the
    // stat above.
    const UniqueFd fd(::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    QByteArray header(kHeaderBytes, '\0');
    // A failed open yields -1 as a failed read does, so both end as NotReadable.
    const ssize_t read = fd.valid() ? ::read(fd.get(), header.data(), size_t(header.size())) : -1;
    if (read < 0)
        return FileRefusal::NotReadable;
    // A file of 10 bytes leaves a header of 10, so the zeros that filled the buffer are not taken
    // for content.
    header.truncate(read);
    QBuffer buffer(&header);
    buffer.open(QIODevice::ReadOnly);
    // Qt has no reader to ask for HEIF.
    if (!QImageReader(&buffer).canRead() && !isHeif(header))
        return FileRefusal::NotImage;
    return std::nullopt;
}
} // namespace

// Help is looked at before version, so giving both prints the help. A parse error comes before
// either, and file arguments matter only when neither is set.
AppCommandLine parseAppCommandLine(const QStringList &arguments, const CommandLineTexts &texts)
{
    const QCommandLineOption help = helpOption(texts);
    const QCommandLineOption version = versionOption(texts);
    QCommandLineParser parser;
    parser.addOptions({ help, version });

    // parse() only reports failure, where process() would print and exit by itself. The caller
    // keeps control of the output and the exit status.
    if (!parser.parse(arguments))
        return usageError(parseErrorText(parser, texts));
    if (parser.isSet(help)) {
        const HelpScreen screen { QLatin1String(kProgram), texts.appDescription, { help, version },
            QStringLiteral("FILE"), QStringLiteral("[FILE...]"), texts.appFilesArgument };
        return { AppCommandLine::Action::Help, helpText(screen, texts), {} };
    }
    if (parser.isSet(version)) {
        // The start-up sequence, which otherwise calls initApp(), does not run for this action.
        initApp();
        const QString line = QStringLiteral("%1 %2").arg(QLatin1String(kProgram), appVersion());
        return { AppCommandLine::Action::Version, line, {} };
    }

    AppCommandLine run;
    const QStringList positional = parser.positionalArguments();
    // Paths are made absolute here because the list may be handed to an instance already running,
    // whose working directory can differ.
    for (const QString &argument : positional)
        run.files << absolutePathOf(argument);
    return run;
}

QStringList argumentsOf(int argc, char **argv) { return decodeArguments(argc, argv); }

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

// Each file is checked before room is counted, so an unusable one takes no place. With room 2, the
// files a.png, notes.txt, b.png, c.png give photos a and b, notes.txt as NotImage and c.png as
// NoRoom.
CommandLineFiles sortCommandLineFiles(const QStringList &files, int room)
{
    CommandLineFiles sorted;
    for (const QString &path : files) {
        if (const std::optional<FileRefusal> why = whyNotAPhoto(path))
            sorted.refused.append({ path, *why });
        else if (sorted.photos.size() >= room)
            sorted.refused.append({ path, FileRefusal::NoRoom });
        else
            sorted.photos << localFileUrl(path);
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
    // The number shown is the limit for the whole list, not the room that was left for this call.
    return texts.fileLeftOut.arg(ImageListModel::kMaxImages);
}

QString refusalLine(const RefusedFile &file, const CommandLineTexts &texts)
{
    // Both values go into a single arg() call, which replaces them in one pass. A path containing
    // "%2" therefore stays as it is, which chained calls would not ensure.
    return QStringLiteral("%1: %2").arg(file.path, refusalReason(file.why, texts));
}

void addCommandLineFiles(HomePageState &home, const QStringList &files, const CommandLineTexts &printed,
    const std::function<void(const QString &)> &printProblem)
{
    const CommandLineFiles sorted = sortCommandLineFiles(files, home.jobs().roomLeft());
    QList<RefusedFile> unusable;
    for (const RefusedFile &file : sorted.refused) {
        printProblem(refusalLine(file, printed));
        // Error reports are read by the developers, in English.
        reportUncaughtError(refusalLine(file, commandLineTexts(AppLocale::en)), QString());
        if (file.why != FileRefusal::NoRoom)
            unusable.append(file);
    }
    // The accepted photos are not added until the end, so roomLeft() does not count them yet. With
    // room 5, 3 photos and 4 unusable files, 2 tiles are shown.
    const int room = home.jobs().roomLeft() - int(sorted.photos.size());
    // The clamp to 0 matters because mid() takes a length of -1 as "everything to the end".
    const QList<RefusedFile> shown = unusable.mid(0, std::max(0, room));
    // The lambda below may run after a pick has finished, so it checks through this pointer that
    // the home state still exists.
    QPointer<HomePageState> target(&home);
    const auto showUnusable = [target, shown] {
        if (!target)
            return;
        // The language is looked up when the tiles are made, so a change during the pick is
        // respected.
        const CommandLineTexts &texts = commandLineTexts(LocaleSettings::instance().currentLocale());
        for (const RefusedFile &file : shown) {
            target->images()->append({ FileWrapper { file.path, QByteArray(), QFileInfo(file.path).fileName() } });
            target->images()->markFailed(target->images()->keys().constLast(), refusalReason(file.why, texts));
        }
    };
    // Without photos there is no pick to wait for, so the tiles are added at once.
    if (sorted.photos.isEmpty()) {
        showUnusable();
        return;
    }
    if (!shown.isEmpty()) {
        // After the photos, which are read in the background.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&home.jobs(), &WatermarkJobs::pickFinished, &home, [connection, showUnusable] {
            // Disconnecting on the first signal keeps later picks from adding the same tiles
            // again. The handle is shared because the lambda is created before connect() returns
            // it.
            QObject::disconnect(*connection);
            showUnusable();
        });
    }
    // Called last, so that the connection above is in place before the pick can finish.
    home.addDroppedFiles(sorted.photos);
}

// Gives nullptr both when no root is loaded and when the first root has no such object among its
// descendants, so callers must check.
HomePageState *findHomePageState(QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : roots.constFirst()->findChild<HomePageState *>();
}
