// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/platform_services.h"

// Phones keep the user's photos in one album folder; our own layer stands in for the
// phone's photo library with the platform's Pictures location. Reading photos needs the
// folder to be readable, saving needs it writable.
class PicturesPermissionChecker final : public PermissionChecker {
public:
    Permissions check() override;
};

QString picturesAlbumDirectory();

// Stores each image as a new file of the album folder; never replaces an existing photo.
class PicturesAlbumSaver final : public AlbumSaver {
public:
    QVariant saveImage(const QByteArray &bytes, int quality, const QString &name) override;
};
