// SPDX-License-Identifier: MIT
#include "core/platform/own_folder.h"

#include "base/utils/system_error.h"
#include "engine/io/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why a folder on the way to ours may be changed by someone else, or nothing.
QString othersReach(const struct stat &info, const QString &path)
{
    // Root is accepted as an owner because it can change any folder anyway, and the upper folders
    // of most paths are root's.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return QStringLiteral("%1 belongs to another user").arg(path);
    // In a sticky folder others may add entries but not rename or remove ours.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
        return QStringLiteral("%1 may be changed by other users").arg(path);
    return {};
}

} // namespace

int OwnFolder::openInside(int folder, const QByteArray &name)
{
    // O_NOFOLLOW guards only the last part of a path, so `name` must be a single entry: links in
    // the earlier parts of "a/b" would be followed.
    return ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OwnFolder::open(const QString &path, QString &error)
{
    // Cleaning takes "." and ".." out of the text first, so the walk below only ever goes down.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        error = QStringLiteral("%1 cannot hold files of ours").arg(absolute);
        return -1;
    }
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QString walked;
    // Each part is opened relative to the descriptor of the folder just checked, not by its full
    // path. Renaming or swapping a folder higher up therefore cannot redirect the later steps.
    for (int i = 0; i < parts.size(); ++i) {
        walked += QLatin1Char('/') + parts.at(i);
        const QByteArray name = QFile::encodeName(parts.at(i));
        int fd = OwnFolder::openInside(folder.get(), name);
        if (fd < 0 && errno == ENOENT) {
            // EEXIST means that another process made the folder in the meantime. It is then opened
            // and checked like one that was there from the start.
            if (::mkdirat(folder.get(), name.constData(), 0700) != 0 && errno != EEXIST) {
                error = QStringLiteral("Cannot make the folder %1: %2").arg(walked, systemErrorText(errno));
                return -1;
            }
            fd = OwnFolder::openInside(folder.get(), name);
        }
        if (fd < 0) {
            // A symbolic link is refused by O_NOFOLLOW as well as by O_DIRECTORY, and either errno
            // may result, so one message covers both.
            error = errno == ELOOP || errno == ENOTDIR
                ? QStringLiteral("%1 is a symbolic link or no folder").arg(walked)
                : QStringLiteral("Cannot open the folder %1: %2").arg(walked, systemErrorText(errno));
            return -1;
        }
        UniqueFd next(fd);
        struct stat info { };
        if (::fstat(next.get(), &info) != 0) {
            error = QStringLiteral("Cannot read the folder %1: %2").arg(walked, systemErrorText(errno));
            return -1;
        }
        // For /run/user/1000/hand-out, the first three folders need only pass othersReach, while
        // hand-out must be ours with mode exactly 0700. The mask includes the setuid, setgid and
        // sticky bits, so 02700 is refused as well. An existing folder with another mode is
        // reported, not changed.
        if (i + 1 < parts.size()) {
            error = othersReach(info, walked);
        } else if (info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
            error = QStringLiteral("%1 is not a private folder of this user (owner %2, mode %3)")
                        .arg(walked)
                        .arg(info.st_uid)
                        .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
        }
        if (!error.isEmpty())
            return -1;
        folder = std::move(next);
    }
    // The caller owns the descriptor from here on and must close it.
    return folder.release();
}

// A folder that cannot be listed gives an empty list, just like an empty one.
QList<QByteArray> OwnFolder::entryNames(int folder)
{
    QList<QByteArray> names;
    // closedir also closes the descriptor its listing was made from, so a duplicate is listed and
    // the caller's `folder` stays open.
    const int listed = ::dup(folder);
    if (listed < 0)
        return names;
    DIR *listing = ::fdopendir(listed);
    // fdopendir takes over the descriptor only when it succeeds, so the duplicate is closed by
    // hand here.
    if (!listing) {
        ::close(listed);
        return names;
    }
    ::rewinddir(listing); // the duplicate shares the descriptor's position
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(listing);
    return names;
}
// Works on a finished list of names, so removing entries cannot disturb the reading of the folder.
// Errors are not reported: an entry that cannot be removed stays, and the removal of the folder
// around it then fails.
void OwnFolder::clear(int folder)
{
    for (const QByteArray &name : entryNames(folder)) {
        // Unlinking comes first, so files and links go without being opened. Linux answers EISDIR
        // for a folder, the one case that goes on below.
        if (::unlinkat(folder, name.constData(), 0) == 0 || errno != EISDIR)
            continue;
        const UniqueFd inner(openInside(folder, name));
        if (!inner.valid())
            continue;
        // A folder must be empty before AT_REMOVEDIR can remove it, so the deepest ones go first.
        // One descriptor stays open for each level.
        clear(inner.get());
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    }
}
