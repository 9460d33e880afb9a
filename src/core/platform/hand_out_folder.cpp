// SPDX-License-Identifier: MIT
#include "core/platform/hand_out_folder.h"

#include "base/utils/system_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// mkdtemp's six characters are replaced; the process id in front tells a person whose it is.
constexpr int kMakeAttempts = 8;

bool processRuns(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Removes the folders of processes that no longer run. A live process holds an flock on its
// folder; one whose lock is free has ended (locks end with their process, however it ends).
// Where the file system has no flock, the process id in the name decides.
void removeStaleFolders(const QString &base)
{
    static const QRegularExpression folderName(QStringLiteral("^([0-9]+)-[A-Za-z0-9]{6}$"));
    const QDir dir(base);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden)) {
        const QRegularExpressionMatch match = folderName.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The lock is kept while the folder goes, so that a start making a folder of this
        // name right now sees it taken and tries another.
        const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (unlocked || (errno != EWOULDBLOCK && !processRuns(match.captured(1).toLongLong())))
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}
} // namespace

QString HandOutFolder::defaultBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        // In a Flatpak sandbox only this part of the runtime folder is seen outside it, where
        // the mail client and the apps dropped on read the files.
        const QString flatpakId = qEnvironmentVariable("FLATPAK_ID");
        const QString own
            = flatpakId.isEmpty() ? QCoreApplication::applicationName() : QStringLiteral("app/") + flatpakId;
        return QDir(runtime).filePath(own + QStringLiteral("/hand-out"));
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("hand-out"));
}

HandOutFolder::HandOutFolder(QString base)
    : m_base(base.isEmpty() ? defaultBase() : std::move(base))
{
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
    if (!m_path.isEmpty() && !QFileInfo(m_path).isDir())
        removeFolder();
    if (m_path.isEmpty())
        error = make();
    return m_path;
}

void HandOutFolder::removeFolder()
{
    if (m_path.isEmpty())
        return;
    QDir(m_path).removeRecursively();
    ::close(m_lockFd);
    m_lockFd = -1;
    m_path.clear();
}

QString HandOutFolder::make()
{
    const QString base = QDir::cleanPath(QDir(m_base).absolutePath());
    QDir().mkpath(QFileInfo(base).absolutePath());
    QDir().mkdir(base, kOwnerOnly); // may exist already, made by another start
    if (!QFileInfo(base).isDir())
        return QStringLiteral("Cannot make the folder %1").arg(base);
    removeStaleFolders(base);

    const QByteArray pattern = QFile::encodeName(base) + '/' + QByteArray::number(qint64(::getpid())) + "-XXXXXX";
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        QByteArray path = pattern;
        if (!::mkdtemp(path.data())) // made with mode 0700
            return QStringLiteral("Cannot make a folder in %1: %2").arg(base, systemErrorText(errno));
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            ::rmdir(path.constData());
            return QStringLiteral("Cannot open the folder %1: %2").arg(QFile::decodeName(path), systemErrorText(error));
        }
        // Another start's sweep may have taken the new folder for a stale one between its
        // making and this lock: it then holds the lock, or has already removed the folder.
        const bool takenBySweep = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (takenBySweep || !sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        m_lockFd = fd;
        m_path = QFile::decodeName(path);
        return {};
    }
    return QStringLiteral("Cannot make a folder in %1").arg(base);
}
