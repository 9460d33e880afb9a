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
