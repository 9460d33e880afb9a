// SPDX-License-Identifier: MIT
#include "base/runtime/app_manager.h"
#include "base/utils/argument_bytes.h"
#include "cli/stamp_options.h"
#include "cli/stamp_runner.h"
#include "cli/terminal_text.h"
#include "texts/message_locale.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>

namespace {
// A command-line tool must work wherever a shell does: over ssh, in a tmux session whose
// display is long gone, on a server. Fonts need a QGuiApplication and that needs a
// platform; the offscreen one never talks to a display, so DISPLAY, WAYLAND_DISPLAY or
// a QT_QPA_PLATFORM meant for the user's desktop apps cannot abort it. A platform theme
// plugin (gtk3, a desktop's own) could still open the display, and the stamp needs none.
void neverNeedADisplay()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
}

// Qt looks into the user's runtime folder while it starts its platform; a tool run as root,
// from cron or over a bare ssh session often has none, and Qt then warns about it. The tool
// never uses that folder, so those warnings would only be noise among its own lines.
QtMessageHandler g_qtMessages = nullptr;

void withoutRuntimeFolderWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("QStandardPaths: ")))
        g_qtMessages(type, context, message);
}

// Every line may carry a file name or an argument the user typed. Once a stream's reader
// has gone (`| head -1`), the stream is dropped and the batch goes on: the photos still
// matter, and the exit status still tells whether they were written.
bool printLine(FILE *stream, const QString &line)
{
    static bool lost[2] = { false, false };
    bool &streamLost = lost[stream == stderr ? 1 : 0];
    if (streamLost)
        return false;
    const QByteArray text = escapeControlCharacters(line).toUtf8() + '\n';
    streamLost = std::fwrite(text.constData(), 1, size_t(text.size()), stream) != size_t(text.size())
        || std::fflush(stream) != 0;
    if (streamLost)
        std::clearerr(stream);
    return !streamLost;
}

constexpr int kUsageError = 2;
} // namespace

int main(int argc, char *argv[])
{
    neverNeedADisplay();
    g_qtMessages = qInstallMessageHandler(withoutRuntimeFolderWarnings);
    // A closed pipe is a failed write, not the end of the batch.
    std::signal(SIGPIPE, SIG_IGN);
    // Taken before Qt sees them: Qt decodes arguments lossily, and file names are bytes.
    const QStringList arguments = decodeArguments(argc, argv);
    // Qt sees no arguments: "-platform" or "-display" must not bring a display back.
    int qtArgumentCount = 1;
    QGuiApplication app(qtArgumentCount, argv);
    initApp();

    // Messages follow the environment's language, as every other tool in the shell does.
    const CommandLineTexts &texts = commandLineTexts(messageLocaleFromEnvironment());
    const ParsedCommandLine parsed = parseCommandLine(arguments, texts);
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help: {
        const QByteArray help = parsed.message.toUtf8();
        const bool written = std::fwrite(help.constData(), 1, size_t(help.size()), stdout) == size_t(help.size())
            && std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    case ParsedCommandLine::Action::Version:
        return printLine(stdout, QStringLiteral("quillmar-stamp %1").arg(appVersion())) ? 0 : 1;
    case ParsedCommandLine::Action::UsageError:
        printLine(stderr, QStringLiteral("quillmar-stamp: %1").arg(parsed.message));
        printLine(stderr, texts.tryHelp.arg(QStringLiteral("quillmar-stamp")));
        return kUsageError;
    case ParsedCommandLine::Action::Run:
        break;
    }
    return runStamp(parsed.options, texts, [](const QString &line) { printLine(stderr, line); });
}
