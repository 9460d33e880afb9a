// SPDX-License-Identifier: MIT
#include "base/utils/local_file_url.h"

#include "base/utils/argument_bytes.h"

// Maps paths to file URIs and back through raw bytes, so byte 0xFF travels as %FF and slashes stay
// literal.
QUrl localFileUrl(const QString &path)
{
    return QUrl::fromEncoded("file://" + encodeArgument(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString localFilePath(const QUrl &url)
{
    return decodeArgument(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
