// SPDX-License-Identifier: MIT
#include "base/logger/logger.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <map>

namespace {
// The facility's own default until start-up silences it.
std::atomic<int> g_threshold { static_cast<int>(LogLevel::Info) };

// The mutex guards both the map and nextId. The map is ordered by id, so listeners are called in
// the order they subscribed.
struct ListenerTable {
    QMutex mutex;
    std::map<int, Logger::Listener> listeners;
    int nextId = 1;
};

ListenerTable &listenerTable()
{
    // Built on first use, so subscribing works even from another file's static initialisation.
    static ListenerTable table;
    return table;
}
} // namespace

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Finest:
        return QStringLiteral("FINEST");
    case LogLevel::Finer:
        return QStringLiteral("FINER");
    case LogLevel::Fine:
        return QStringLiteral("FINE");
    case LogLevel::Config:
        return QStringLiteral("CONFIG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Severe:
        return QStringLiteral("SEVERE");
    case LogLevel::Shout:
        return QStringLiteral("SHOUT");
    case LogLevel::Off:
        return QStringLiteral("OFF");
    }
    // Reached by a value between the named levels, which is shown as its number: 850 gives "850".
    return QString::number(static_cast<int>(level));
}

Logger &Logger::instance()
{
    static Logger logger;
    return logger;
}

void Logger::setThreshold(LogLevel level) { g_threshold.store(static_cast<int>(level)); }

LogLevel Logger::threshold() { return static_cast<LogLevel>(g_threshold.load()); }

bool Logger::isLoggable(LogLevel level)
{
    // OFF is a threshold, never a record level: with the threshold at OFF nothing passes.
    return level != LogLevel::Off && static_cast<int>(level) >= g_threshold.load();
}

void Logger::log(LogLevel level, std::optional<QString> message, const QString &error, const QString &stackTrace)
{
    // Checked before the clock is read or the listeners are copied, so a silenced record costs
    // little.
    if (!isLoggable(level))
        return;
    const auto sinceEpoch
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    // QDateTime holds milliseconds, so the rest is kept apart: a count ending in 123456
    // microseconds gives 123 ms in the time and 456 in the microsecond field.
    const LogRecord record { level, std::move(message), name(), QDateTime::fromMSecsSinceEpoch(sinceEpoch / 1000),
        static_cast<int>(sinceEpoch % 1000), error, stackTrace };
    std::map<int, Listener> listeners;
    {
        auto &table = listenerTable();
        QMutexLocker lock(&table.mutex);
        // Copied under the lock and called after it is released: QMutex is not recursive, so a
        // listener that logs, subscribes or unsubscribes would otherwise deadlock. In return, a
        // listener removed by another thread after the copy can still receive this record.
        listeners = table.listeners;
    }
    for (const auto &[id, listener] : listeners)
        listener(record);
}

int Logger::subscribe(Listener listener)
{
    auto &table = listenerTable();
    QMutexLocker lock(&table.mutex);
    // Ids count up from 1 and are not reused after unsubscribe(), so an old id cannot remove a
    // newer listener.
    const int id = table.nextId++;
    table.listeners.emplace(id, std::move(listener));
    return id;
}

void Logger::unsubscribe(int id)
{
    auto &table = listenerTable();
    QMutexLocker lock(&table.mutex);
    // An id that is not in the table is ignored, so unsubscribing twice does no harm.
    table.listeners.erase(id);
}

QString Logger::formatDeveloperLine(const LogRecord &record)
{
    QString time = record.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Padded to three digits to continue the milliseconds: .045 with 7 microseconds reads .045007.
    if (record.microsecond != 0)
        time += QStringLiteral("%1").arg(record.microsecond, 3, 10, QLatin1Char('0'));
    return logLevelName(record.level) + QStringLiteral(": ") + time + QStringLiteral(": ")
        + record.message.value_or(QStringLiteral("null"));
}

// Shout is the highest record level, so these lines pass every named threshold except Off.
void printDebugLog(const QString &message) { Logger::instance().log(LogLevel::Shout, message); }

void printWarningLog(const QString &message) { Logger::instance().log(LogLevel::Warning, message); }

void printErrorLog(const QString &error, const QString &stackTrace)
{
    // The text travels in the record's error field, not its message, so formatDeveloperLine()
    // prints "null" for it; a listener that wants the text must read record.error.
    Logger::instance().log(LogLevel::Severe, std::nullopt, error, stackTrace);
}
