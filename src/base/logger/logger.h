// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The application logger: one named logger, one process-wide threshold and one record
// stream, shaped after the usual hierarchical logging facilities (levels by value).
enum class LogLevel : int {
    All = 0,
    Finest = 300,
    Finer = 400,
    Fine = 500,
    Config = 700,
    Info = 800,
    Warning = 900,
    Severe = 1000,
    Shout = 1200,
    Off = 2000,
};

QString logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::optional<QString> message; // absent for error records
    QString loggerName;
    QDateTime time;
    int microsecond = 0; // the part of the time below one millisecond, 0..999
    QString error;
    QString stackTrace;
};

class Logger {
public:
    using Listener = std::function<void(const LogRecord &)>;

    static Logger &instance();
    QString name() const { return QStringLiteral("Quillmar"); }

    // Publishes a record when `level` reaches the threshold; thread-safe.
    void log(LogLevel level, std::optional<QString> message, const QString &error = {}, const QString &stackTrace = {});

    static void setThreshold(LogLevel level);
    static LogLevel threshold();
    static bool isLoggable(LogLevel level);

    // Listeners run on the thread that logged the record.
    static int subscribe(Listener listener);
    static void unsubscribe(int id);

    // "LEVEL: yyyy-MM-dd HH:mm:ss.zzz[uuu]: message", the microsecond digits only when
    // they are not zero; a record without a message shows "null".
    static QString formatDeveloperLine(const LogRecord &record);

    // The category under which developer-log lines reach Qt's message output; the
    // toolkit error hook ignores it so that logging an error never loops back into it.
    static const char *developerLogCategory() { return "Quillmar"; }

private:
    Logger() = default;
};

void printDebugLog(const QString &message);
void printWarningLog(const QString &message);
void printErrorLog(const QString &error, const QString &stackTrace);
