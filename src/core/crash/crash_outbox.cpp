// SPDX-License-Identifier: MIT
#include "core/crash/crash_outbox.h"

#include "base/constants/byte_sizes.h"
#include "engine/io/bounded_file_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <atomic>

namespace {
// Keeps events as JSON files in one folder, and the folder listing is itself the queue: no index
// is held in memory, so reports from an earlier run appear in pending() like new ones. store()
// writes first and trims afterwards, and the names it returns are the handles for read() and
// remove().
const QString kSuffix = QStringLiteral(".event.json");
// A stored event is small (the breadcrumbs are bounded); anything larger is not ours.
constexpr qint64 kLargestStoredEvent = kMebibyte;
} // namespace

CrashOutbox::CrashOutbox(QString directory, int capacity)
    : m_directory(std::move(directory))
    , m_capacity(capacity)
{
}

QString CrashOutbox::store(const QJsonObject &event)
{
    if (!QDir().mkpath(m_directory))
        return {};
    // The execute bit is what lets the owner enter the folder.
    QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Names sort in the order the reports were made, also within one millisecond.
    static std::atomic<int> sequence { 0 };
    // Zero padding makes text order match number order; unpadded, "10" would sort before "9".
    const QString name = QStringLiteral("%1-%2-%3%4")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(sequence++ % 1000000, 6, 10, QLatin1Char('0'))
                             .arg(event.value(QStringLiteral("event_id")).toString(), kSuffix);
    // QSaveFile puts the file under its final name only at commit(), so an interrupted write
    // leaves no half report for pending() to list.
    QSaveFile file(QDir(m_directory).filePath(name));
    const QByteArray bytes = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    QStringList stored = pending();
    while (stored.size() > m_capacity)
        remove(stored.takeFirst());
    // The new file can be trimmed too, at capacity 0 or when older names carry a later clock time;
    // the empty name then tells the caller nothing was kept.
    return stored.contains(name) ? name : QString();
}

QStringList CrashOutbox::pending() const
{
    return QDir(m_directory).entryList({ QLatin1Char('*') + kSuffix }, QDir::Files, QDir::Name);
}

std::optional<QJsonObject> CrashOutbox::read(const QString &name) const
{
    const FileReadResult read = readBoundedFile(QDir(m_directory).filePath(name), kLargestStoredEvent);
    if (!read.ok())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void CrashOutbox::remove(const QString &name) { QFile::remove(QDir(m_directory).filePath(name)); }
