// SPDX-License-Identifier: MIT
#pragma once

#include "engine/write/new_file_writer.h"

#include <QByteArray>
#include <QString>

// A private folder (mode 0700) for files handed to other applications: dragged out of the
// gallery or attached to a mail. Each running process has a folder of its own under a shared
// base, so that several windows of the app never clear each other's files; the folders of
// processes that no longer run are removed when a new one is made. A process marks its folder
// as live by holding an flock on it, which ends with the process however it ends.
class HandOutFolder {
public:
    // The base the app uses: under the session's runtime folder (XDG_RUNTIME_DIR) when there
    // is one (in a Flatpak sandbox, its part shared with the host), else under the app's
    // cache folder.
    static QString defaultBase();

    // `base`: where the per-process folders live; empty means defaultBase(). Nothing is made
    // on disk before the first write.
    explicit HandOutFolder(QString base = {});
    ~HandOutFolder();

    HandOutFolder(const HandOutFolder &) = delete;
    HandOutFolder &operator=(const HandOutFolder &) = delete;

    // Writes a new file named `name`, complete or not at all; when the name is taken the file
    // gets a free one ("x (2).png"). Answers the file's path, or why it could not be written.
    NewFileResult write(const QString &name, const QByteArray &bytes);

    // This process's folder; empty until the first write made it (and after remove()).
    QString path() const { return m_path; }

    // Removes the folder and everything in it; the app calls this when it quits, since the
    // destructor of a long-lived object may never run. A later write makes a new folder.
    void remove();

private:
    QString make();

    QString m_base;
    QString m_path;
    int m_lockFd = -1;
};
