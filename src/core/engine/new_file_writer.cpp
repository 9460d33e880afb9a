// SPDX-License-Identifier: MIT
#include "core/engine/new_file_writer.h"

#include "core/engine/file_name_parts.h"
#include "core/io/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder holding this many files of one name is not worth searching further.
constexpr int kMaxCandidates = 10'000;
// Random temporary names that may collide before the folder is given up on.
constexpr int kMaxTemporaryNames = 100;

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString candidateName(const FileNameParts &parts, int number)
{
    if (number == 1)
        return parts.stem + parts.extension;
    return QStringLiteral("%1 (%2)%3").arg(parts.stem).arg(number).arg(parts.extension);
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What claiming one free name gives: the path, "taken" (try the next name), "unsupported"
// (the file system cannot do it this way) or another failure.
enum class Claim { Done, Taken, Unsupported, Failed };

// How an anonymous or temporary file gets its final name without replacing anything.
using Claimer = std::function<Claim(const QString &path, int *error)>;

NewFileResult claimFreeName(const QDir &dir, const QString &name, const Claimer &claim, bool *unsupported)
{
    const FileNameParts parts = splitFileName(name);
    for (int number = 1; number <= kMaxCandidates; ++number) {
        const QString path = dir.filePath(candidateName(parts, number));
        int error = 0;
        switch (claim(path, &error)) {
        case Claim::Done:
            return { path, {} };
        case Claim::Taken:
            continue;
        case Claim::Unsupported:
            *unsupported = true;
            return { {}, {} };
        case Claim::Failed:
            return { {}, QStringLiteral("Cannot create %1: %2").arg(path, systemError(error)) };
        }
    }
    return { {}, QStringLiteral("No free name for %1 in %2").arg(name, dir.path()) };
}

#ifdef Q_OS_LINUX
QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Writes everything and flushes it to the disk, so that a name given to the file later
// never points at less than the whole content, not even after a power cut. The errno of
// the first failure, or 0.
int writeWhole(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// What a failed claim means: the name is taken, the file system cannot claim this way
// (one of `unsupported`), or the claim failed.
Claim claimFailure(int error, std::initializer_list<int> unsupported)
{
    if (error == EEXIST)
        return Claim::Taken;
    return std::find(unsupported.begin(), unsupported.end(), error) != unsupported.end() ? Claim::Unsupported
                                                                                         : Claim::Failed;
}

// Writes the bytes into `fd`, then gives them the first free name with `claim`. Nothing
// when the file system cannot claim names that way.
std::optional<NewFileResult> writeThenClaim(
    int fd, const QDir &dir, const QString &name, const QByteArray &bytes, const Claimer &claim)
{
    if (const int error = writeWhole(fd, bytes))
        return NewFileResult { {}, QStringLiteral("Cannot write %1: %2").arg(dir.filePath(name), systemError(error)) };
    bool unsupported = false;
    NewFileResult result = claimFreeName(dir, name, claim, &unsupported);
    if (unsupported)
        return std::nullopt;
    return result;
}

// Linux: an unnamed file in the folder, written whole, then linked under the first free
// name; link never replaces a file, and a process killed before the link leaves nothing.
std::optional<NewFileResult> writeUnnamedThenLink(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const UniqueFd fd(::open(encoded(dir.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.valid())
        return std::nullopt; // no O_TMPFILE on this file system: try the next way
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    return writeThenClaim(fd.get(), dir, name, bytes, [&self](const QString &path, int *error) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(path).constData(), AT_SYMLINK_FOLLOW) == 0)
            return Claim::Done;
        *error = errno;
        return claimFailure(*error, { ENOENT, EXDEV, EPERM, EOPNOTSUPP });
    });
}

// Elsewhere: a hidden temporary file in the folder, written whole, then renamed to the
// first free name with a rename that refuses to replace.
std::optional<NewFileResult> writeTemporaryThenRename(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QByteArray temporary;
    UniqueFd fd;
    for (int attempt = 0; attempt < kMaxTemporaryNames && !fd.valid(); ++attempt) {
        temporary = encoded(dir.filePath(QStringLiteral(".quillmar-%1.tmp")
                                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))));
        // O_EXCL: never someone else's file; 0666 and the umask, like any new file.
        fd = UniqueFd(::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST)
            break;
    }
    if (!fd.valid())
        return NewFileResult { {},
            QStringLiteral("Cannot create a file in %1: %2").arg(dir.path(), systemError(errno)) };
    std::optional<NewFileResult> result
        = writeThenClaim(fd.get(), dir, name, bytes, [&temporary](const QString &path, int *error) {
              if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, encoded(path).constData(), RENAME_NOREPLACE)
                  == 0)
                  return Claim::Done;
              *error = errno;
              return claimFailure(*error, { EINVAL, ENOSYS });
          });
    if (!result || !result->ok())
        ::unlink(temporary.constData());
    return result;
}
#endif

// Last resort, for file systems that can do neither: an empty file claims the name
// exclusively, then the content replaces it in one rename.
NewFileResult writeThroughPlaceholder(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    bool unsupported = false;
    NewFileResult reserved = claimFreeName(
        dir, name,
        [](const QString &path, int *error) {
            QFile placeholder(path);
            if (placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return Claim::Done;
            *error = errno;
            return QFileInfo::exists(path) ? Claim::Taken : Claim::Failed;
        },
        &unsupported);
    if (!reserved.ok())
        return reserved;
    QSaveFile file(reserved.path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = QStringLiteral("Cannot write %1: %2").arg(reserved.path, file.errorString());
        file.cancelWriting();
        QFile::remove(reserved.path);
        return { {}, error };
    }
    return reserved;
}
} // namespace

NewFileResult writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes)
{
    if (!isPlainFileName(name))
        return { {}, QStringLiteral("Not a plain file name: \"%1\"").arg(name) };
    const QDir dir(directory);
    if (!dir.exists())
        return { {}, QStringLiteral("No such folder: %1").arg(directory) };

#ifdef Q_OS_LINUX
    if (auto written = writeUnnamedThenLink(dir, name, bytes))
        return *written;
    if (auto written = writeTemporaryThenRename(dir, name, bytes))
        return *written;
#endif
    return writeThroughPlaceholder(dir, name, bytes);
}
