// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

// An error as the hooks hand it on: a description and the stack trace, if any.
struct ErrorDetails {
    QString error;
    QString stackTrace;
    QString library; // where the toolkit saw it ("qml", a logging category...)
};

ErrorDetails makeErrorDetails(const QString &error, const QString &stackTrace);

// Logs the error (SEVERE record) and, when crash reporting is on, hands it to the client.
void reportErrorAndLog(const ErrorDetails &details);

// Toolkit hook: Qt's message output for critical and fatal messages, chained to the
// handler that was installed before; QML engine errors enter through reportToolkitError.
void installToolkitErrorHook();
void reportToolkitError(const ErrorDetails &details);

// Platform hook for errors nothing else caught (exceptions escaping event handlers,
// failures of work nobody waits for). Answers true: the error counts as handled.
void installPlatformErrorHook();
bool reportUncaughtError(const QString &error, const QString &stackTrace);

// Runs work whose failure nobody waits for; an escaping exception goes to the platform hook.
void runUnawaited(const std::function<void()> &work);

// Tests observe what reaches reportErrorAndLog.
void setErrorReportObserverForTesting(std::function<void(const ErrorDetails &)> observer);
