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
//
// The files are the user's: opening never fails and never changes a file it cannot
// use. A main file that is malformed, not a JSON object, unreadable, too large or not a
// regular file is left as it is and the content comes from the backup, or starts empty;
// A main file that is missing or empty beside a usable backup is restored from the
// backup in memory only, writing neither file. Only the first write after a damaged main
// file moves it aside (to "<name>.gs.damaged")
// before writing a new one, so its bytes are never lost. A folder that cannot be created
// or files that cannot be written keep the content in memory for the run. Every such
// case is logged.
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
    // Nothing is written when the key is not there.
    void remove(const QString &key);

    QString mainFilePath() const { return m_mainPath; }
    QString backupFilePath() const { return m_backupPath; }

    // Blocks until every scheduled file update has finished.
    void waitForWrites();

private:
    void scheduleFileUpdate();
    void load();
    bool setDamagedMainAside();
    static bool writeAtomically(const QString &path, const QByteArray &bytes);

    QString m_directory;
    QString m_mainPath;
    QString m_backupPath;
    bool m_mainIsDamaged = false; // after construction, read and written by the writer thread only
    mutable QMutex m_mutex;
    QJsonObject m_content;
    QThreadPool m_writer;
};
