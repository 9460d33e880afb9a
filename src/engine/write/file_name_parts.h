// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A file name cut before its extension: "a.b.jpg" is "a.b" + ".jpg". A name without a
// dot, or whose only dot is its first character (".profile"), has no extension.
struct FileNameParts {
    QString stem;
    QString extension; // dot included, or empty
};

FileNameParts splitFileName(const QString &name);

// The stem, then `suffix` (" (2)"), then the extension, as one name of at most `maxBytes`
// bytes in the file system's encoding. A name that does not fit loses the end of its stem,
// cut between characters (never inside one, nor between a letter and its accents); a time
// stamp ending the stem ("_2024-05-01_10-30-00") and the extension are kept. An
// "extension" too long to be one counts as part of the stem.
QString fitFileName(const FileNameParts &parts, const QString &suffix, int maxBytes);
