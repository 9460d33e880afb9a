// SPDX-License-Identifier: MIT
#include "core/platform/hand_out_folder.h"

#include "base/utils/system_error.h"
#include "core/platform/own_folder.h"
#include "engine/io/unique_fd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Names tried for a new folder before the base is given up on.
constexpr int kMakeAttempts = 8;
// The random part of a folder's name; the process id in front tells a person whose it is.
constexpr int kRandomChars = 6;

bool processRuns(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Whether `name` in the folder `base` is the folder open as `fd`, not something put there
// in its place.
bool sameFolder(int base, const QByteArray &name, int fd)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::fstatat(base, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Empties and removes the folder `name` of `base`, open as `fd`.
void removeFolderIn(int base, const QByteArray &name, int fd)
{
    OwnFolder::clear(fd);
    if (sameFolder(base, name, fd))
        ::unlinkat(base, name.constData(), AT_REMOVEDIR);
}

// Removes the folders of processes that no longer run. A live process holds an flock on its
// folder; one whose lock is free has ended (locks end with their process, however it ends).
// Where the file system has no flock, the process id in the name decides.
void removeStaleFolders(int base)
{
    static const QRegularExpression folderName(QStringLiteral("^([0-9]+)-[A-Za-z0-9]{6}$"));
    for (const QByteArray &name : OwnFolder::entryNames(base)) {
        const QRegularExpressionMatch match = folderName.match(QString::fromLatin1(name));
        if (!match.hasMatch())
            continue;
        const UniqueFd fd(OwnFolder::openInside(base, name));
        if (!fd.valid())
            continue;
        // The lock is kept while the folder goes, so that a start making a folder of this
        // name right now sees it taken and tries another.
        const bool unlocked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
        if (unlocked || (errno != EWOULDBLOCK && !processRuns(match.captured(1).toLongLong())))
            removeFolderIn(base, name, fd.get());
    }
}

QByteArray randomFolderName()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = QByteArray::number(qint64(::getpid())) + '-';
    for (int i = 0; i < kRandomChars; ++i)
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    return name;
}

QString runtimeBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir())
        return {};
    // In a Flatpak sandbox only this part of the runtime folder is seen outside it, where
    // the mail client and the apps dropped on read the files.
    const QString flatpakId = qEnvironmentVariable("FLATPAK_ID");
    const QString own = flatpakId.isEmpty() ? QCoreApplication::applicationName() : QStringLiteral("app/") + flatpakId;
    return QDir(runtime).filePath(own + QStringLiteral("/hand-out"));
}

QString cacheBase()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("hand-out"));
}
} // namespace

QString HandOutFolder::defaultBase()
{
    const QString runtime = runtimeBase();
    return runtime.isEmpty() ? cacheBase() : runtime;
}

HandOutFolder::HandOutFolder(const QString &base)
{
    if (!base.isEmpty())
        m_bases << base;
    else
        m_bases << defaultBase() << cacheBase();
    m_bases.removeDuplicates();
}

HandOutFolder::~HandOutFolder() { removeFolder(); }

NewFileResult HandOutFolder::write(const QString &name, const QByteArray &bytes)
{
    QString error;
    QString folder;
    {
        const QMutexLocker lock(&m_mutex);
        folder = madeFolder(error);
    }
    if (folder.isEmpty())
        return { {}, error };
    return writeNewFile(folder, name, bytes);
}

QString HandOutFolder::path()
{
    const QMutexLocker lock(&m_mutex);
    QString error;
    return madeFolder(error);
}

void HandOutFolder::remove()
{
    const QMutexLocker lock(&m_mutex);
    removeFolder();
}

QString HandOutFolder::madeFolder(QString &error)
{
    // A cleaner of temporary files may have taken the folder while the app ran.
    if (!m_path.isEmpty() && !stillThere())
        removeFolder();
    if (m_path.isEmpty())
        error = make();
    return m_path;
}

bool HandOutFolder::stillThere() const { return sameFolder(m_baseFd, m_name, m_lockFd); }

void HandOutFolder::removeFolder()
{
    if (m_path.isEmpty())
        return;
    removeFolderIn(m_baseFd, m_name, m_lockFd);
    ::close(m_lockFd);
    ::close(m_baseFd);
    m_lockFd = m_baseFd = -1;
    m_name.clear();
    m_path.clear();
}

QString HandOutFolder::make()
{
    QStringList reasons;
    for (const QString &candidate : std::as_const(m_bases)) {
        const QString base = QDir::cleanPath(QDir(candidate).absolutePath());
        QString reason;
        UniqueFd baseFd(OwnFolder::open(base, reason));
        if (baseFd.valid()) {
            removeStaleFolders(baseFd.get());
            reason = makeIn(base, baseFd.get());
            if (reason.isEmpty()) {
                m_baseFd = baseFd.release();
                return {};
            }
        }
        reasons << reason;
    }
    return QStringLiteral("No private folder to hand files out from: %1").arg(reasons.join(QStringLiteral("; ")));
}

QString HandOutFolder::makeIn(const QString &base, int baseFd)
{
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        const QByteArray name = randomFolderName();
        if (::mkdirat(baseFd, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return QStringLiteral("Cannot make a folder in %1: %2").arg(base, systemErrorText(errno));
        }
        UniqueFd fd(OwnFolder::openInside(baseFd, name));
        if (!fd.valid())
            return QStringLiteral("Cannot open a folder in %1: %2").arg(base, systemErrorText(errno));
        // Another start's sweep may have taken the new folder for a stale one between its
        // making and this lock: it then holds the lock, or has already removed the folder.
        const bool takenBySweep = ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (takenBySweep || !sameFolder(baseFd, name, fd.get()))
            continue;
        m_lockFd = fd.release();
        m_name = name;
        m_path = base + QLatin1Char('/') + QString::fromLatin1(name);
        return {};
    }
    return QStringLiteral("Cannot make a folder in %1").arg(base);
}
