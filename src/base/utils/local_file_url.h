// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

// A file's address and its path, with the path's bytes kept whatever they are: the path as
// argument_bytes.h decodes it, the address with those bytes percent-encoded, as desktops
// write file:// URIs. QUrl::fromLocalFile() and toLocalFile() go through UTF-8, which
// turns every byte that is not part of a character into U+FFFD and loses the file.
QUrl localFileUrl(const QString &path);
// For a local file's address (QUrl::isLocalFile()).
QString localFilePath(const QUrl &url);
