// SPDX-License-Identifier: MIT
#include "new_file_writer.h"

#include "file_name_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// A folder holding this many files of one name is not worth searching further.
constexpr int kMaxCandidates = 10'000;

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

// Claims a free name by creating an empty file exclusively, so that a concurrent writer
// cannot pick the same one.
NewFileResult reserveName(const QDir &dir, const QString &name)
{
    const FileNameParts parts = splitFileName(name);
    for (int number = 1; number <= kMaxCandidates; ++number) {
        const QString path = dir.filePath(candidateName(parts, number));
        QFile placeholder(path);
        if (placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return { path, {} };
        if (!QFileInfo::exists(path))
            return { {}, QStringLiteral("Cannot create %1: %2").arg(path, placeholder.errorString()) };
    }
    return { {}, QStringLiteral("No free name for %1 in %2").arg(name, dir.path()) };
}
} // namespace

NewFileResult writeNewFile(const QString &directory, const QString &name, const QByteArray &bytes)
{
    if (!isPlainFileName(name))
        return { {}, QStringLiteral("Not a plain file name: \"%1\"").arg(name) };
    const QDir dir(directory);
    if (!dir.exists())
        return { {}, QStringLiteral("No such folder: %1").arg(directory) };

    const NewFileResult reserved = reserveName(dir, name);
    if (!reserved.ok())
        return reserved;

    // The content goes to a temporary file first and replaces the empty placeholder in
    // one rename, so nobody ever sees a half-written photo.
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
