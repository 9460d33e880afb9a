// SPDX-License-Identifier: MIT
#include "engine/io/bounded_file_reader.h"

#include "base/utils/argument_bytes.h"
#include "base/utils/system_error.h"
#include "engine/io/unique_fd.h"
#include "engine/memory/memory_budget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

QString megabytesToOneDecimal(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

FileReadResult failure(FileReadStatus status, const QString &error) { return { status, {}, error }; }

FileReadResult tooLarge(qint64 size, qint64 maxBytes)
{
    return failure(FileReadStatus::TooLarge,
        QStringLiteral("File too large: %1 MB (at most %2 MB are read)")
            .arg(megabytesToOneDecimal(size), megabytesToOneDecimal(maxBytes)));
}

// Regular and within the cap, or why not.
FileReadResult checkStat(const struct stat &info, qint64 maxBytes)
{
    if (!S_ISREG(info.st_mode))
        return failure(FileReadStatus::NotRegular, QStringLiteral("Not a regular file: %1").arg(kindOf(info.st_mode)));
    if (info.st_size > maxBytes)
        return tooLarge(info.st_size, maxBytes);
    return { FileReadStatus::Ok, {}, {} };
}

FileReadResult openFailure(int error)
{
    if (error == ENOENT)
        return failure(FileReadStatus::Missing, QStringLiteral("No such file"));
    if (error == ENOMEM)
        return failure(FileReadStatus::OutOfMemory, systemErrorText(error));
    return failure(FileReadStatus::Unreadable, systemErrorText(error));
}

// The buffer grows past the size stat() reported only when the file grows while it is
// read; it never grows past maxBytes + 1, the one byte that proves the cap was crossed.
bool resize(QByteArray &bytes, qint64 size)
{
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// Opens a regular file within the cap into `fd`, its status into `info`, or says why not.
FileReadResult openRegular(const QString &path, qint64 maxBytes, UniqueFd &fd, struct stat &info)
{
    // O_NONBLOCK: opening a named pipe must not wait for a writer. A regular file
    // ignores the flag.
    fd = UniqueFd(::open(encodeArgument(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return openFailure(errno);
    if (::fstat(fd.get(), &info) != 0)
        return failure(FileReadStatus::Unreadable, systemErrorText(errno));
    return checkStat(info, maxBytes);
}

// Reads what is left of an open file, after `prefix`, up to maxBytes in all.
FileReadResult readRest(int fd, const struct stat &info, QByteArray prefix, qint64 maxBytes);
} // namespace

FileReadResult readBoundedFile(const QString &path, qint64 maxBytes)
{
    UniqueFd fd;
    struct stat info { };
    if (FileReadResult opened = openRegular(path, maxBytes, fd, info); !opened.ok())
        return opened;
    return readRest(fd.get(), info, {}, maxBytes);
}

namespace {
FileReadResult readRest(int fd, const struct stat &info, QByteArray prefix, qint64 maxBytes)
{
    QByteArray bytes = std::move(prefix);
    qint64 filled = bytes.size();
    if (!resize(bytes, qMax(qint64(info.st_size), filled) + 1))
        return failure(FileReadStatus::OutOfMemory,
            QStringLiteral("Not enough memory to read %1 MB").arg(megabytesToOneDecimal(info.st_size)));
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return tooLarge(filled, maxBytes);
            if (!resize(bytes, qMin(filled * 2, maxBytes + 1)))
                return failure(FileReadStatus::OutOfMemory,
                    QStringLiteral("Not enough memory to read %1 MB").arg(megabytesToOneDecimal(filled)));
        }
        const ssize_t count = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failure(FileReadStatus::Unreadable, systemErrorText(errno));
        }
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > maxBytes)
        return tooLarge(filled, maxBytes);
    bytes.truncate(filled);
    return { FileReadStatus::Ok, std::move(bytes), {} };
}
} // namespace

bool startsLikePhoto(const QByteArray &head)
{
    // TIFF's signatures hold a zero byte, which a string literal would end at.
    static constexpr char kTiffLittleEndian[] = { 'I', 'I', '*', 0 };
    static constexpr char kTiffBigEndian[] = { 'M', 'M', 0, '*' };
    const auto starts = [&](const char *signature, qsizetype length, qsizetype at = 0) {
        return head.size() >= at + length && std::memcmp(head.constData() + at, signature, size_t(length)) == 0;
    };
    return starts("\xFF\xD8\xFF", 3) || starts("\x89PNG\r\n\x1A\n", 8) || starts("GIF8", 4) || starts("BM", 2)
        || (starts("RIFF", 4) && starts("WEBP", 4, 8)) || starts(kTiffLittleEndian, 4) || starts(kTiffBigEndian, 4)
        || starts("ftyp", 4, 4);
}

FileReadResult readPhotoFile(const QString &path)
{
    UniqueFd fd;
    struct stat info { };
    if (FileReadResult opened = openRegular(path, kMaxPhotoFileBytes, fd, info); !opened.ok())
        return opened;

    QByteArray head(kPhotoSignatureBytes, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < head.size()) {
        const ssize_t count = ::read(fd.get(), head.data() + filled, size_t(head.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failure(FileReadStatus::Unreadable, systemErrorText(errno));
        if (count == 0)
            break;
        filled += count;
    }
    head.truncate(filled);
    // The rest of a file that is no photo is never read: its first bytes are all the
    // loader needs to refuse it, in its own words, for the entry it concerns.
    if (!startsLikePhoto(head))
        return { FileReadStatus::Ok, std::move(head), {} };

    // Given back once the bytes are handed over: the loader counts them again while it
    // decodes, and holding this while waiting for that could deadlock.
    const std::optional<MemoryReservation> reservation = MemoryBudget::global().tryReserve(info.st_size);
    if (!reservation)
        return failure(FileReadStatus::OutOfMemory, notEnoughMemoryMessage(info.st_size));
    return readRest(fd.get(), info, std::move(head), kMaxPhotoFileBytes);
}

FileReadResult checkBoundedFile(const QString &path, qint64 maxBytes)
{
    struct stat info { };
    if (::stat(encodeArgument(path).constData(), &info) != 0)
        return openFailure(errno);
    return checkStat(info, maxBytes);
}
