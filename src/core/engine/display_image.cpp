// SPDX-License-Identifier: MIT
#include "display_image.h"

#include "heif_decoder.h"
#include "image_loader.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

// Answers what a preview needs from an encoded photo: its upright size, read without decoding the
// pixels, or the pixels themselves, fully decoded by loadImage and then shrunk or cropped.
QSize uprightImageSize(const QByteArray &bytes)
{
    if (isHeif(bytes))
        return heifUprightSize(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // The quarter-turn flag is also set in a 270-degree rotation, so 4000 x 3000 stored gives 3000
    // x 4000 for both.
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

QImage fitWithin(const QImage &image, const QSize &bound)
{
    // Only shrinks: an image already inside the bound keeps its pixels.
    if (image.isNull() || bound.isEmpty() || (image.width() <= bound.width() && image.height() <= bound.height()))
        return image;
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage decodeRegion(const QByteArray &bytes, const QRect &uprightRegion)
{
    const QImage image = loadImage(bytes);
    return image.copy(uprightRegion.intersected(image.rect()));
}

QImage decodeFitted(const QByteArray &bytes, const QSize &bound) { return fitWithin(loadImage(bytes), bound); }
