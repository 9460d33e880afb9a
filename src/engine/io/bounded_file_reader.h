// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The largest photo file accepted: a 200-megapixel JPEG is about 100 MB and a PNG of a
// typical photo of that size about twice that, so 256 MiB leaves room for every photo
// the decoder would accept while keeping one read far from the machine's memory.
inline constexpr qint64 kMaxPhotoFileBytes = qint64(256) * 1024 * 1024;

// How reading a whole file ended.
enum class FileReadStatus {
    Ok,
    Missing, // nothing at that path
    NotRegular, // a directory, named pipe, socket or device
    TooLarge, // above the cap, known before or found while reading
    Unreadable, // the system refused to open or read it
    OutOfMemory, // its bytes could not be allocated, or would not fit the memory budget
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Unreadable;
    QByteArray bytes; // the whole content when status is Ok
    QString error; // why not, in words, when status is not Ok

    bool ok() const { return status == FileReadStatus::Ok; }
};

// Reads a whole regular file, but never more than `maxBytes`. Anything else at the path
// (directory, pipe, device) is refused at once, without waiting for data; a file whose
// size is above the cap is refused before reading, and one that grows past it while
// being read is refused too. Never throws: an allocation failure is a result like any
// other, so it fails this file only. Thread-safe.
FileReadResult readBoundedFile(const QString &path, qint64 maxBytes);

// What readBoundedFile would say about the path's type and size, found without opening
// it (opening a named pipe can block): Ok for a regular file within the cap, Missing when
// nothing is there. For readers that cannot be handed bytes, such as QSettings.
FileReadResult checkBoundedFile(const QString &path, qint64 maxBytes);

// Whether `head`, a file's first bytes (kPhotoSignatureBytes of them, or the whole file
// when shorter), starts like a photo format the loader reads: JPEG, PNG, GIF, BMP, WebP,
// TIFF, or an ISO media file (HEIC, AVIF).
inline constexpr qint64 kPhotoSignatureBytes = 12;
bool startsLikePhoto(const QByteArray &head);

// The common case: a photo, capped at kMaxPhotoFileBytes. Its format is sniffed from its
// first bytes before the rest is read, so a large file of another kind costs nothing: of
// such a file only those bytes are returned, which the loader refuses as no image;
// while its bytes are read they count against MemoryBudget::global(), so that many files
// read at once wait for each other rather than exhaust memory.
FileReadResult readPhotoFile(const QString &path);
