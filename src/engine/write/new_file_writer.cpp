// SPDX-License-Identifier: MIT
#include "engine/write/new_file_writer.h"

#include "base/utils/system_error.h"
#include "engine/io/unique_fd.h"
#include "engine/write/file_name_parts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder holding this many files of one name is not worth searching further.
constexpr int kMaxCandidates = 10'000;
// Random hidden names that may collide before the folder is given up on.
constexpr int kMaxHiddenNames = 100;
// Bytes handed to one write(): small enough that a kill lands between writes in tests,
// large enough that the calls cost nothing next to the copying.
constexpr qint64 kWriteChunkBytes = qint64(1) << 20;
// Linux's NAME_MAX: what every file system we meet takes, in bytes (vfat counts UTF-16
// units, never more than UTF-8 bytes).
constexpr int kMaxNameBytes = 255;
// A leftover whose writer holds no flock on it is abandoned when that writer ran on this
// machine. One from another machine sharing the folder (flock on a network share may only
// see this machine's locks) or from a file system without flock is only taken for
// abandoned once it is this old by the folder's own clock.
constexpr time_t kForeignLeftoverSeconds = time_t(60) * 60;
constexpr time_t kUnlockableLeftoverSeconds = time_t(24) * 60 * 60;

const QLatin1String kHiddenPrefix(".quillmar-");
const QLatin1String kTemporarySuffix(".tmp");
const QLatin1String kLockSuffix(".lock");

std::atomic<NewFileWriterTesting::Ways> g_ways { NewFileWriterTesting::Ways::Any };
std::atomic<void (*)()> g_stepHook { nullptr };

void step()
{
    if (auto *hook = g_stepHook.load())
        hook();
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Linux refuses only '/' and NUL in a name: a backslash, a colon or a leading dash is an
// ordinary character of a source's name ("scan\2024.jpg") and stays in its result's.
// Where a file system refuses more (vfat), creating the file says so.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

int maxNameBytes(const QString &directory)
{
    const long limit = ::pathconf(encoded(directory).constData(), _PC_NAME_MAX);
    return limit > 0 && limit < kMaxNameBytes ? int(limit) : kMaxNameBytes;
}

QString candidateName(const FileNameParts &parts, int number, int maxBytes)
{
    return fitFileName(parts, number == 1 ? QString() : QStringLiteral(" (%1)").arg(number), maxBytes);
}

// Which machine a hidden file of ours comes from: a short digest of the machine's id,
// in each temporary's name and in each lock's content.
QByteArray machineTag()
{
    static const QByteArray tag = QCryptographicHash::hash(
        QSysInfo::machineUniqueId() + QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha256)
                                      .toHex()
                                      .left(8);
    return tag;
}

// Which writer made a hidden file: the machine's tag and the writing process's id, in each
// temporary's name and each lock's content.
QByteArray writerTag()
{
    static const QByteArray tag = machineTag() + '-' + QByteArray::number(qint64(::getpid()));
    return tag;
}

bool isTemporaryOrLockName(const QString &name)
{
    return name.startsWith(kHiddenPrefix) && (name.endsWith(kTemporarySuffix) || name.endsWith(kLockSuffix));
}

// Writes everything and flushes it to the disk, so that a name given to the file later
// never points at less than the whole content, not even after a power cut. The errno of
// the first failure, or 0.
int writeWhole(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min(left, kWriteChunkBytes)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
        step();
    }
    // Some FUSE file systems cannot flush; their data is then as safe as they make it.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    step();
    return 0;
}

// A new hidden temporary of ours in the folder, created exclusively and held under an flock
// for as long as the descriptor is open, so that another save can tell it is in use.
// Between the creation and the lock another save may take the file for a leftover and
// remove it: the name must then still lead to this very file, or the next name is tried.
// The descriptor, or -1 with `*error` set.
int createHeldTemporary(const QDir &dir, QByteArray *path, int *error)
{
    for (int attempt = 0; attempt < kMaxHiddenNames; ++attempt) {
        *path = encoded(dir.filePath(kHiddenPrefix + QString::fromLatin1(writerTag()) + QLatin1Char('-')
            + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
            + kTemporarySuffix));
        // O_EXCL: never someone else's file; 0666 and the umask, like any new file.
        const int fd = ::open(path->constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = errno;
            return -1;
        }
        step();
        ::flock(fd, LOCK_EX); // where flock is missing, leftovers are judged by age
        struct stat opened { };
        struct stat named { };
        if (::fstat(fd, &opened) == 0 && ::stat(path->constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    *error = EEXIST;
    return -1;
}

// The writer's tag a hidden file of ours carries: in a temporary's name, in a lock's
// content. Files of earlier versions carry the machine's tag alone.
QByteArray writerTagOf(const QString &name, int fd)
{
    if (name.endsWith(kTemporarySuffix)) {
        const QStringList parts = name.mid(kHiddenPrefix.size()).split(QLatin1Char('-'));
        return parts.size() == 3 ? (parts[0] + QLatin1Char('-') + parts[1]).toLatin1() : parts.first().toLatin1();
    }
    char content[32] = {};
    const ssize_t read = ::pread(fd, content, sizeof content, 0);
    return read > 0 ? QByteArray(content, int(read)) : QByteArray();
}

// Whether a hidden file of ours was made on this machine.
bool madeHere(const QByteArray &tag) { return tag == machineTag() || tag.startsWith(machineTag() + '-'); }

// Whether the process that made a hidden file on this machine still runs. Where locks do
// not reach from one handle to another (fusefat), an unlocked file may still be written.
bool writerRuns(const QByteArray &tag)
{
    bool ok = false;
    const qint64 pid = tag.mid(machineTag().size() + 1).toLongLong(&ok);
    return ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes the hidden files that saves killed before they finished left behind: files of
// ours whose writer no longer holds them (see kForeignLeftoverSeconds). `now` is the
// folder's own clock, read from a file just made there, so that a network share's clock
// skew does not matter.
void removeLeftovers(const QDir &dir, const timespec &now)
{
    const QByteArray folder = encoded(dir.path());
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return;
    while (const dirent *entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!isTemporaryOrLockName(name))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        UniqueFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status { };
        if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const time_t age = now.tv_sec - status.st_mtim.tv_sec;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR || age < kUnlockableLeftoverSeconds)
                continue; // still being written, or no way to tell yet
        } else if (age < kForeignLeftoverSeconds) {
            const QByteArray tag = writerTagOf(name, fd.get());
            if (!madeHere(tag) || writerRuns(tag))
                continue;
        }
        // A temporary's random name is never taken again, so it can be closed first: a
        // FUSE driver then has no open file to keep under a ".fuse_hidden…" name. A lock's
        // name is, so a lock is removed while still held, never someone else's newer one.
        if (name.endsWith(kTemporarySuffix))
            fd = UniqueFd();
        ::unlink(path.constData());
    }
    ::closedir(listing);
}

void removeLeftovers(const QDir &dir, int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) == 0)
        removeLeftovers(dir, status.st_mtim);
}

// What trying one name gives: the file is there, the name is taken (try the next one),
// this way does not work on the file system, or the save failed.
enum class Claim { Done, Taken, Unsupported, Failed };

Claim claimFailure(int error, std::initializer_list<int> unsupported)
{
    if (error == EEXIST)
        return Claim::Taken;
    return std::find(unsupported.begin(), unsupported.end(), error) != unsupported.end() ? Claim::Unsupported
                                                                                         : Claim::Failed;
}

// A way of giving the written file a name; each keeps what it learns about the folder.
class Namer {
public:
    virtual ~Namer() = default;
    virtual Claim claim(const QByteArray &path, int *error) = 0;
};

// Tries names in order until one is claimed. Nothing when the file system cannot name
// files this way.
std::optional<NewFileResult> claimFreeName(const QDir &dir, const QString &name, Namer &namer)
{
    const FileNameParts parts = splitFileName(name);
    const int maxBytes = maxNameBytes(dir.path());
    for (int number = 1; number <= kMaxCandidates; ++number) {
        const QString path = dir.filePath(candidateName(parts, number, maxBytes));
        int error = 0;
        switch (namer.claim(encoded(path), &error)) {
        case Claim::Done:
            return NewFileResult { path, {} };
        case Claim::Taken:
            continue;
        case Claim::Unsupported:
            return std::nullopt;
        case Claim::Failed:
            return NewFileResult { {}, QStringLiteral("Cannot create %1: %2").arg(path, systemErrorText(error)) };
        }
    }
    return NewFileResult { {}, QStringLiteral("No free name for %1 in %2").arg(name, dir.path()) };
}

// An unnamed file, linked: link never replaces, and a kill before it leaves nothing.
class UnnamedLinker : public Namer {
public:
    explicit UnnamedLinker(int fd)
        : m_self("/proc/self/fd/" + QByteArray::number(fd))
    {
    }
    Claim claim(const QByteArray &path, int *error) override
    {
        if (::linkat(AT_FDCWD, m_self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0) {
            step();
            return Claim::Done;
        }
        *error = errno;
        return claimFailure(*error, { ENOENT, EXDEV, EPERM, EOPNOTSUPP, ENOSYS });
    }

private:
    QByteArray m_self;
};

// A hidden temporary, named by the first way the file system takes: a rename that
// refuses to replace, a hard link (the temporary then removed), or a rename guarded by a
// per-name lock of ours.
class TemporaryNamer : public Namer {
public:
    TemporaryNamer(const QDir &dir, const QByteArray &temporary)
        : m_dir(dir)
        , m_temporary(temporary)
    {
        const auto ways = g_ways.load();
        m_renameNoReplace = ways == NewFileWriterTesting::Ways::Any;
        m_link = ways != NewFileWriterTesting::Ways::HiddenLockThenRename;
    }

    Claim claim(const QByteArray &path, int *error) override
    {
        if (m_renameNoReplace) {
            if (::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
                return done();
            const Claim claim = claimFailure(*error = errno, { EINVAL, ENOSYS, EOPNOTSUPP });
            if (claim != Claim::Unsupported)
                return claim;
            m_renameNoReplace = false;
        }
        if (m_link) {
            if (::link(m_temporary.constData(), path.constData()) == 0) {
                step();
                // A kill here leaves the temporary as a second name of the result: a
                // leftover, removed by the next save.
                ::unlink(m_temporary.constData());
                return done();
            }
            const Claim claim = claimFailure(*error = errno, { EPERM, EOPNOTSUPP, ENOSYS, EMLINK, EXDEV });
            if (claim != Claim::Unsupported)
                return claim;
            m_link = false;
        }
        return claimUnderLock(path, error);
    }

    bool named() const { return m_named; }

private:
    Claim done()
    {
        step();
        m_named = true;
        return Claim::Done;
    }

    // Every writer of ours takes the name's lock before looking at the name, so between
    // the look and the rename no other one can put a file there. The lock's name comes
    // from a digest, as the result name may already be as long as names can be.
    Claim claimUnderLock(const QByteArray &path, int *error)
    {
        const QByteArray digest = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16);
        const QByteArray lockPath = encoded(m_dir.filePath(kHiddenPrefix + QString::fromLatin1(digest) + kLockSuffix));
        const UniqueFd lock(::open(lockPath.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
        if (!lock.valid()) {
            // Another save is naming a file this way right now: it will be there.
            *error = errno;
            return *error == EEXIST ? Claim::Taken : Claim::Failed;
        }
        // Whose lock this is, for a later save that finds it left behind.
        if (::write(lock.get(), writerTag().constData(), size_t(writerTag().size())) != writerTag().size()) {
            *error = errno;
            ::unlink(lockPath.constData());
            return Claim::Failed;
        }
        step();
        ::flock(lock.get(), LOCK_EX);
        struct stat held { };
        struct stat named { };
        if (::fstat(lock.get(), &held) != 0 || ::stat(lockPath.constData(), &named) != 0 || held.st_dev != named.st_dev
            || held.st_ino != named.st_ino) {
            return Claim::Taken; // removed as a leftover before it was held: not ours to use
        }
        struct stat existing { };
        Claim claim = Claim::Failed;
        if (::lstat(path.constData(), &existing) == 0) {
            claim = Claim::Taken;
        } else if (errno == ENOENT && ::rename(m_temporary.constData(), path.constData()) == 0) {
            step();
            m_named = true;
            claim = Claim::Done;
        } else {
            *error = errno; // of the look, or of the rename
        }
        ::unlink(lockPath.constData());
        step();
        return claim;
    }

    QDir m_dir;
    QByteArray m_temporary;
    bool m_renameNoReplace = true;
    bool m_link = true;
    bool m_named = false;
};

std::optional<NewFileResult> writeUnnamedThenLink(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const UniqueFd fd(::open(encoded(dir.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.valid())
        return std::nullopt; // no O_TMPFILE on this file system: the next way
    removeLeftovers(dir, fd.get());
    if (const int error = writeWhole(fd.get(), bytes))
        return NewFileResult { {},
            QStringLiteral("Cannot write %1: %2").arg(dir.filePath(name), systemErrorText(error)) };
    UnnamedLinker linker(fd.get());
    return claimFreeName(dir, name, linker);
}

NewFileResult writeTemporaryThenName(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QByteArray temporary;
    int error = 0;
    const UniqueFd fd(createHeldTemporary(dir, &temporary, &error));
    if (!fd.valid())
        return { {}, QStringLiteral("Cannot create a file in %1: %2").arg(dir.path(), systemErrorText(error)) };
    removeLeftovers(dir, fd.get());
    NewFileResult result;
    if ((error = writeWhole(fd.get(), bytes))) {
        result = { {}, QStringLiteral("Cannot write %1: %2").arg(dir.filePath(name), systemErrorText(error)) };
    } else {
        TemporaryNamer namer(dir, temporary);
        result = claimFreeName(dir, name, namer)
                     .value_or(NewFileResult { {}, QStringLiteral("Cannot name files in %1").arg(dir.path()) });
        if (namer.named())
            return result;
    }
    ::unlink(temporary.constData());
    return result;
}
} // namespace

NewFileResult writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes)
{
    if (!isPlainFileName(name))
        return { {}, QStringLiteral("Not a plain file name: \"%1\"").arg(name) };
    const QDir dir(directory);
    if (!dir.exists())
        return { {}, QStringLiteral("No such folder: %1").arg(directory) };

    if (g_ways.load() == NewFileWriterTesting::Ways::Any) {
        if (auto written = writeUnnamedThenLink(dir, name, bytes))
            return *written;
    }
    return writeTemporaryThenName(dir, name, bytes);
}

void NewFileWriterTesting::setWays(Ways ways) { g_ways.store(ways); }

void NewFileWriterTesting::setStepHook(void (*hook)()) { g_stepHook.store(hook); }
