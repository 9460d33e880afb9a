// SPDX-License-Identifier: MIT
#include "cli/stamp_options.h"
#include "cli/stamp_runner.h"
#include "cli/terminal_text.h"
#include "core/runtime/app_manager.h"

#include <QGuiApplication>

#include <cstdio>

namespace {
// Fonts need a QGuiApplication, and that needs a platform; a command-line tool must also
// work on a server without a display.
void useOffscreenPlatformWhenHeadless()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

// Every line may carry a file name or an argument the user typed.
void printLine(FILE *stream, const QString &line)
{
    std::fputs(qUtf8Printable(escapeControlCharacters(line)), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

constexpr int kUsageError = 2;
} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatformWhenHeadless();
    QGuiApplication app(argc, argv);
    initApp();

    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments());
    switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
        std::fputs(qUtf8Printable(parsed.message), stdout);
        return 0;
    case ParsedCommandLine::Action::Version:
        printLine(stdout, QStringLiteral("quillmar-stamp %1").arg(appVersion()));
        return 0;
    case ParsedCommandLine::Action::UsageError:
        printLine(stderr, QStringLiteral("quillmar-stamp: %1").arg(parsed.message));
        printLine(stderr, QStringLiteral("Try 'quillmar-stamp --help' for more information."));
        return kUsageError;
    case ParsedCommandLine::Action::Run:
        break;
    }
    return runStamp(parsed.options, [](const QString &line) { printLine(stderr, line); });
}
