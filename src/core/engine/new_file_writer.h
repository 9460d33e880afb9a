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
// and so on. The file appears under its name only once it is whole and on the disk (an
// unnamed file that is then linked, or a hidden temporary one renamed without
// replacing; an empty placeholder only where the file system can do neither), so a
// process killed at any moment leaves no partial or empty file. A failed write leaves
// no file behind and says why ("No space left on device").
// Safe when several threads or processes write the same name at the same time: each gets
// its own file. `name` must be a plain file name, without directories.
NewFileResult writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes);
