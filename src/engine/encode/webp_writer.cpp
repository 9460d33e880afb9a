// SPDX-License-Identifier: MIT
#include "engine/encode/webp_writer.h"

#include <QBuffer>
#include <QImageWriter>

// Qt's image writer encodes into a byte array through an in-memory buffer.
QByteArray encodeWebp(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(quality);
    // A failed write can leave partial output, and encodeStamped() recognises failure only by
    // empty bytes.
    if (!writer.write(image))
        bytes.clear();
    return bytes;
}
