// SPDX-License-Identifier: MIT
#include "startup/window_start_failure.h"

#include "startup/app_command_line.h"

#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {
const CommandLineTexts *g_texts = nullptr;
QtMessageHandler g_previous = nullptr;

// The settings that decide where the window opens, as the environment has them.
QString windowingSettings()
{
    QStringList settings;
    for (const char *name : { "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            settings << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    }
    return settings.isEmpty() ? QStringLiteral("DISPLAY=") : settings.join(QStringLiteral(", "));
}

void exitWhenNoWindowCanOpen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt's words for it since 5.0: "This application failed to start because no Qt
    // platform plugin could be initialized."
    if (type == QtFatalMsg && g_texts
        && message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        printOnStandardError(g_texts->noWindow.arg(windowingSettings()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_previous(type, context, message);
}
} // namespace

WindowStartFailureExit::WindowStartFailureExit(const CommandLineTexts &texts)
{
    g_texts = &texts;
    g_previous = qInstallMessageHandler(exitWhenNoWindowCanOpen);
}

WindowStartFailureExit::~WindowStartFailureExit()
{
    qInstallMessageHandler(g_previous);
    g_texts = nullptr;
}
