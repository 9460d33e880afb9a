// SPDX-License-Identifier: MIT
#include "core/settings/json_container.h"

#include "base/constants/byte_sizes.h"
#include "base/logger/logger.h"
#include "engine/io/bounded_file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <optional>

namespace {
// A theme-mode object is a few dozen bytes; anything near this size is not ours.
constexpr qint64 kMaxContainerFileBytes = kMebibyte;

// Tried in turn when the damaged main file is set aside; an existing file is never replaced.
constexpr int kMaxSetAsideNames = 100;

// The object, or why the bytes are not one.
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *reason)
{
    if (bytes.trimmed().isEmpty()) {
        *reason = QStringLiteral("blank");
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = error.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *reason = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

// The object in a file, or why there is none.
std::optional<QJsonObject> readObject(const QString &path, QString *reason)
{
    const FileReadResult read = readBoundedFile(path, kMaxContainerFileBytes);
    if (!read.ok()) {
        *reason = read.error;
        return std::nullopt;
    }
    return parseObject(read.bytes, reason);
}
} // namespace

JsonContainer::JsonContainer(const QString &name, const QString &directory)
    : m_directory(directory)
    , m_mainPath(QDir(directory).filePath(name + QStringLiteral(".gs")))
    , m_backupPath(QDir(directory).filePath(name + QStringLiteral(".bak")))
{
    // One writer thread keeps file updates in order and never overlapping.
    m_writer.setMaxThreadCount(1);
    load();
}

void JsonContainer::load()
{
    if (!QDir().mkpath(m_directory)) {
        printWarningLog(QStringLiteral("settings folder unavailable, settings last for this run only: ") + m_directory);
        return;
    }

    const FileReadResult main = readBoundedFile(m_mainPath, kMaxContainerFileBytes);
    if (main.status == FileReadStatus::Missing || (main.ok() && main.bytes.isEmpty())) {
        // A main file lost or emptied (a crash mid-write on a file system that does not
        // order data before names, a sync tool, a user clearing it) beside a good backup:
        // the backup holds the user's choice. It is taken into memory only; both files
        // stay as they are until a setting changes.
        QString backupReason;
        if (const auto backup = readObject(m_backupPath, &backupReason)) {
            m_content = *backup;
            printWarningLog(QStringLiteral("settings file %1, restored from backup: %2")
                                .arg(main.ok() ? QStringLiteral("empty") : QStringLiteral("missing"), m_backupPath));
            return;
        }
        // A first run: the main file starts as an empty object. An empty main file holds
        // nothing to lose.
        writeAtomically(m_mainPath, QJsonDocument(m_content).toJson(QJsonDocument::Compact));
        return;
    }
    QString reason = main.error;
    if (main.ok()) {
        if (const auto object = parseObject(main.bytes, &reason)) {
            m_content = *object;
            return;
        }
    }
    printWarningLog(QStringLiteral("settings file unusable (%1), left as it is: %2").arg(reason, m_mainPath));
    m_mainIsDamaged = true;

    if (const auto backup = readObject(m_backupPath, &reason)) {
        m_content = *backup;
        printDebugLog(QStringLiteral("restored from backup: ") + m_backupPath);
    } else {
        printWarningLog(QStringLiteral("backup unusable (%1), starting with defaults: %2").arg(reason, m_backupPath));
    }
}

JsonContainer::~JsonContainer() { waitForWrites(); }

QJsonValue JsonContainer::read(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_content.value(key);
}

void JsonContainer::write(const QString &key, const QJsonValue &value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_content.insert(key, value);
    }
    scheduleFileUpdate();
}

void JsonContainer::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_content.contains(key))
            return;
        m_content.remove(key);
    }
    scheduleFileUpdate();
}

void JsonContainer::scheduleFileUpdate()
{
    m_writer.start([this] {
        // A damaged file is the user's until they change a setting; then it moves aside,
        // and stays where it was when it cannot.
        if (m_mainIsDamaged && !setDamagedMainAside())
            return;
        m_mainIsDamaged = false;
        QByteArray snapshot;
        {
            QMutexLocker lock(&m_mutex);
            snapshot = QJsonDocument(m_content).toJson(QJsonDocument::Compact);
        }
        // The backup is only refreshed after the main file is whole again, so one of the
        // two always holds a complete object.
        if (writeAtomically(m_mainPath, snapshot))
            writeAtomically(m_backupPath, snapshot);
    });
}

bool JsonContainer::setDamagedMainAside()
{
    const QFileInfo main(m_mainPath);
    if (!main.exists() && !main.isSymLink())
        return true;
    if (main.isDir()) {
        printWarningLog(QStringLiteral("settings not saved, a folder is in the way: ") + m_mainPath);
        return false;
    }
    for (int number = 1; number <= kMaxSetAsideNames; ++number) {
        const QString aside
            = m_mainPath + QStringLiteral(".damaged") + (number == 1 ? QString() : QString::number(number));
        // QFile::rename never replaces an existing file.
        if (QFile::rename(m_mainPath, aside)) {
            printWarningLog(QStringLiteral("damaged settings file kept as: ") + aside);
            return true;
        }
        if (!QFileInfo::exists(aside))
            break;
    }
    printWarningLog(QStringLiteral("settings not saved, the damaged file cannot be set aside: ") + m_mainPath);
    return false;
}

void JsonContainer::waitForWrites() { m_writer.waitForDone(); }

bool JsonContainer::writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    printWarningLog(QStringLiteral("settings file not written (%1): %2").arg(file.errorString(), path));
    return false;
}
