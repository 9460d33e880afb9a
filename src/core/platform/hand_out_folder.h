// SPDX-License-Identifier: MIT
#pragma once

#include "engine/write/new_file_writer.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

// A private folder (mode 0700) for files handed to other applications: dragged out of the
// gallery or attached to a mail. Each running process has a folder of its own under a shared
// base, so that several windows of the app never clear each other's files; the folders of
// processes that no longer run are removed when a new one is made. A process marks its folder
// as live by holding an flock on it, which ends with the process however it ends.
// The base is only used when no other user can change it (see OwnFolder::open): a runtime
// folder that is not ours (an app run with sudo -E, a shared one) gives way to the cache
// folder, and when neither is ours nothing is handed out. The folder is emptied and removed
// through descriptors, so that nothing outside it is ever removed.
// Safe to use from several threads at once.
class HandOutFolder {
public:
    // The base the app prefers: under the session's runtime folder (XDG_RUNTIME_DIR) when
    // there is one (in a Flatpak sandbox, its part shared with the host), else under the
    // app's cache folder.
    static QString defaultBase();

    // `base`: where the per-process folders live; empty means defaultBase(), or the one under
    // the cache folder when that is not ours. Nothing is made on disk before the first use.
    explicit HandOutFolder(const QString &base = {});
    ~HandOutFolder();

    HandOutFolder(const HandOutFolder &) = delete;
    HandOutFolder &operator=(const HandOutFolder &) = delete;

    // Writes a new file named `name`, complete or not at all; when the name is taken the file
    // gets a free one ("x (2).png"). Answers the file's path, or why it could not be written.
    NewFileResult write(const QString &name, const QByteArray &bytes);

    // This process's folder, made on first use (and again when it was removed or taken
    // away), for writing new files into with writeNewFile. Empty when it cannot be made:
    // never hand that on as a folder, it would mean the current one.
    QString path();

    // Removes the folder and everything in it; the app calls this when it quits, since the
    // destructor of a long-lived object may never run. A later use makes a new folder.
    void remove();

private:
    // The folder, made when missing; empty, with `error` set, when it cannot be made.
    QString madeFolder(QString &error);
    QString make();
    QString makeIn(const QString &base, int baseFd);
    bool stillThere() const;
    void removeFolder();

    // Guards the folder's making and removal: files are written from workers, the folder
    // is removed from the GUI thread.
    QMutex m_mutex;
    QStringList m_bases; // tried in turn
    QString m_path;
    QByteArray m_name; // of the folder, in its base
    int m_baseFd = -1;
    int m_lockFd = -1; // the folder's, held under an flock
};
