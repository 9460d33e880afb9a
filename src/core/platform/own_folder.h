// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Folders that no other user can change under us, reached and emptied by descriptor. A folder
// in someone else's reach (a runtime folder shared with another account, or the user's own
// one seen by an app run as root with the user's environment) could be swapped for a link
// between our checks and our use, sending our files to them or our removals into their files.
namespace OwnFolder {

// Opens the folder at `path`, making its missing parts with mode 0700, when only this user
// and root can change where the path leads: no part of it is a symbolic link, every folder
// on the way is root's or this user's and writable by no one else unless sticky (/tmp), and
// the folder itself is this user's with mode 0700. The descriptor (close-on-exec), or -1
// with `error` saying which part failed and why.
int open(const QString &path, QString &error);

// The folder `name` in the folder open as `folder`, opened (close-on-exec) unless it is a
// symbolic link or no folder; -1 with errno set otherwise.
int openInside(int folder, const QByteArray &name);

// The names in the folder open as `folder`, without "." and "..".
QList<QByteArray> entryNames(int folder);

// Removes everything in the folder open as `folder`: entries are unlinked through the
// descriptor, so that a link found there is removed itself, never followed, and nothing
// outside the folder is reached.
void clear(int folder);

} // namespace OwnFolder
