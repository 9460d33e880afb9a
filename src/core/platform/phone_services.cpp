// SPDX-License-Identifier: MIT
#include "core/platform/phone_services.h"

#include "engine/write/new_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Keeps saved images in one album folder under the Pictures location. The permission check makes
// that folder and answers which access is lacking, and the saver writes new files into it and
// reports the result as a map.
QString picturesAlbumDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("Quillmar"));
}

Permissions PicturesPermissionChecker::check()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // With no Pictures location the album path would be relative to the working folder, so that
    // case is ruled out before mkpath. mkpath also succeeds when the folder exists already.
    if (pictures.isEmpty() || !QDir().mkpath(picturesAlbumDirectory()))
        return Permissions::storage;
    const QFileInfo album(picturesAlbumDirectory());
    // Reading is tested first, so a folder that can be neither read nor written answers `photos`.
    if (!album.isReadable())
        return Permissions::photos;
    if (!album.isWritable())
        return Permissions::storage;
    return Permissions::none;
}

// Only the last part of `name` is used, so folders in it cannot lead out of the album.
QVariant PicturesAlbumSaver::saveImage(const QByteArray &bytes, int, const QString &name)
{
    // The bytes are PNG already; the quality only matters to savers that re-encode.
    const NewFileResult result = writeNewFile(picturesAlbumDirectory(), QFileInfo(name).fileName(), bytes);
    QVariantMap answer { { QStringLiteral("isSuccess"), result.ok() } };
    if (result.ok())
        answer.insert(QStringLiteral("filePath"), result.path);
    else
        answer.insert(QStringLiteral("errorMessage"), result.error);
    return answer;
}
