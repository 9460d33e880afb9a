// SPDX-License-Identifier: MIT
#include "core/runtime/error_reporting.h"

#include "base/constants/qm_env.h"
#include "base/logger/logger.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/platform_services.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <exception>

namespace {
// Brings Qt messages, uncaught errors and failures of unawaited work together in
// reportErrorAndLog(). Both hooks go through startReport(), which queues the report on the
// application object's event loop. The three variables here are shared without a lock.
QtMessageHandler g_previousMessageHandler = nullptr;
bool g_platformHookInstalled = false;
std::function<void(const ErrorDetails &)> g_observer;

// The hooks never wait for the report: it runs on the next turn of the event loop.
void startReport(const ErrorDetails &details)
{
    // The lambda copies the details because it runs after the caller has returned. With no
    // application object there is no loop to queue on, so the report runs at once.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [details] { reportErrorAndLog(details); }, Qt::QueuedConnection);
    else
        reportErrorAndLog(details);
}

void toolkitMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    // Messages in the logger's own category are passed on but not reported; a report writes a log
    // line itself, which could otherwise come back here as a new error.
    const bool ownLogLine = context.category && qstrcmp(context.category, Logger::developerLogCategory()) == 0;
    if (ownLogLine || (type != QtCriticalMsg && type != QtFatalMsg))
        return;
    reportToolkitError({ message, QString(), QString::fromUtf8(context.category ? context.category : "") });
}
} // namespace

ErrorDetails makeErrorDetails(const QString &error, const QString &stackTrace) { return { error, stackTrace, {} }; }

void reportErrorAndLog(const ErrorDetails &details)
{
    printErrorLog(details.error, details.stackTrace);
    // Called before the crash reporting check, so tests see the error even when that is switched
    // off.
    if (g_observer)
        g_observer(details);
    if (QmEnv::sentryEnabled())
        PlatformServices::crashReporter().captureException(details.error, details.stackTrace);
}

// Call once: a second call would store toolkitMessageHandler as its own predecessor, and it would
// then call itself without end.
void installToolkitErrorHook() { g_previousMessageHandler = qInstallMessageHandler(toolkitMessageHandler); }

void reportToolkitError(const ErrorDetails &details) { startReport(details); }

void installPlatformErrorHook() { g_platformHookInstalled = true; }

bool reportUncaughtError(const QString &error, const QString &stackTrace)
{
    // Until the hook is installed nothing is reported, and false tells the caller the error is
    // still unhandled.
    if (!g_platformHookInstalled)
        return false;
    startReport(makeErrorDetails(error, stackTrace));
    return true;
}

void runUnawaited(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        reportUncaughtError(QString::fromUtf8(e.what()), QString());
    } catch (...) {
        // Something thrown that is not a std::exception has no what() to read, so a fixed text
        // describes it.
        reportUncaughtError(QStringLiteral("unknown exception"), QString());
    }
}

void setErrorReportObserverForTesting(std::function<void(const ErrorDetails &)> observer)
{
    g_observer = std::move(observer);
}
