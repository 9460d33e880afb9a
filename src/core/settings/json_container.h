// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QThreadPool>

// A named key-value container whose content is one JSON object kept in memory and
// mirrored to "<name>.gs" with a backup "<name>.bak" in a directory. Writes update
// memory at once; file updates run one after another off the caller's thread, each
// writing the snapshot of its moment, so the last write always wins in both files.
class JsonContainer {
public:
    // Reads the main file (recovering from the backup when it is damaged), creating the
    // directory and an empty main file on a first run.
    JsonContainer(const QString &name, const QString &directory);
    ~JsonContainer();

    JsonContainer(const JsonContainer &) = delete;
    JsonContainer &operator=(const JsonContainer &) = delete;

    QJsonValue read(const QString &key) const;
    void write(const QString &key, const QJsonValue &value);

    QString mainFilePath() const { return m_mainPath; }
    QString backupFilePath() const { return m_backupPath; }

    // Blocks until every scheduled file update has finished.
    void waitForWrites();

private:
    void scheduleFileUpdate();
    static bool writeAtomically(const QString &path, const QByteArray &bytes);

    QString m_mainPath;
    QString m_backupPath;
    mutable QMutex m_mutex;
    QJsonObject m_content;
    QThreadPool m_writer;
};
