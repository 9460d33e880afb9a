// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Where a file went, or why it did not.
struct NewFileResult {
    QString path; // the file written, when error is empty
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Writes `bytes` as a new file named `name` in `directory`, never replacing a file that
// is already there: when "x.png" exists the file becomes "x (2).png", then "x (3).png"
// and so on. A name too long for the folder is shortened (a trailing time stamp and the
// extension kept) so that every such name fits.
//
// Whole or absent: the bytes are written once, flushed to the disk, and only then given
// their name, in the first of these ways the folder's file system can do:
//  1. an unnamed file (O_TMPFILE) linked under the name (ext4, xfs, btrfs, tmpfs);
//  2. a hidden temporary ".quillmar-….tmp" renamed without replacing (vfat), or
//     hard-linked under the name (FUSE mounts such as sshfs or bindfs);
//  3. where neither works (phones over MTP, GVfs), the temporary renamed under the name
//     while a hidden per-name lock ".quillmar-….lock", taken exclusively, keeps other
//     writers of ours off that name.
// A process killed at any instant leaves at most hidden files of ours, never a partial or
// empty file under a result name; leftovers older than the current save, whose writer is
// gone, are removed by the next save into that folder. A failed write leaves no file
// behind and says why ("No space left on device").
// Safe when several threads or processes write the same name at the same time: each gets
// its own file. `name` must be a plain file name: any characters but '/' and NUL, not "." or "..".
NewFileResult writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes);

// For tests only: which of the ways above may be used, and a call at every step of a save
// (after each system call that changes the folder or the file), so that a test can kill
// the process at each of them.
namespace NewFileWriterTesting {
enum class Ways {
    Any, // what the file system supports, in the order above
    HiddenThenLink, // a hidden temporary, hard-linked
    HiddenLockThenRename, // a hidden temporary and a per-name lock, renamed
};
void setWays(Ways ways);
void setStepHook(void (*hook)());
} // namespace NewFileWriterTesting
