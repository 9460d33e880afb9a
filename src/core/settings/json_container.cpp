// SPDX-License-Identifier: MIT
#include "json_container.h"

#include "logger/logger.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {
std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ensureFileExists(const QString &path)
{
    if (QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot create " + path).toStdString());
}
} // namespace

JsonContainer::JsonContainer(const QString &name, const QString &directory)
    : m_mainPath(QDir(directory).filePath(name + QStringLiteral(".gs")))
    , m_backupPath(QDir(directory).filePath(name + QStringLiteral(".bak")))
{
    // One writer thread keeps file updates in order and never overlapping.
    m_writer.setMaxThreadCount(1);

    if (!QDir().mkpath(directory))
        throw std::runtime_error(("cannot create " + directory).toStdString());
    ensureFileExists(m_mainPath);

    const QByteArray mainBytes = readAll(m_mainPath);
    if (mainBytes.isEmpty()) {
        writeAtomically(m_mainPath, QJsonDocument(m_content).toJson(QJsonDocument::Compact));
        return;
    }
    if (const auto object = parseObject(mainBytes)) {
        m_content = *object;
        return;
    }

    ensureFileExists(m_backupPath);
    if (const auto backup = parseObject(readAll(m_backupPath))) {
        m_content = *backup;
        printDebugLog(QStringLiteral("restored from backup: ") + m_mainPath);
    } else {
        printDebugLog(QStringLiteral("main and backup unusable, starting empty: ") + m_mainPath);
    }
    writeAtomically(m_mainPath, QJsonDocument(m_content).toJson(QJsonDocument::Compact));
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

void JsonContainer::scheduleFileUpdate()
{
    m_writer.start([this] {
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

void JsonContainer::waitForWrites() { m_writer.waitForDone(); }

bool JsonContainer::writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
