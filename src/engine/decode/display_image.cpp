// SPDX-License-Identifier: MIT
#include "engine/decode/display_image.h"

#include "engine/decode/heif_decoder.h"
#include "engine/decode/image_loader.h"
#include "engine/decode/png_text_chunks.h"
#include "engine/watermark_error.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

// Measures, scales and decodes photos held as compressed bytes, taking regions in upright
// coordinates. The whole-photo paths go through loadImage() and then crop or scale.
// decodeCheckedRegion() has the reader decode only a clip, which storedRect() first maps back to
// the orientation the pixels are stored in. Reader sizes are the stored ones, so width and height
// are swapped wherever the transformation contains a quarter turn.
QSize uprightImageSize(const QByteArray &bytes)
{
    if (isHeif(bytes))
        return heifUprightSize(bytes);
    QBuffer buffer;
    buffer.setData(withoutPngTextChunks(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

QImage fitWithin(const QImage &image, const QSize &bound)
{
    // An empty bound sets no limit. Otherwise one side too large is enough to scale: 4000 x 3000
    // within 1000 x 1000 becomes 1000 x 750.
    if (image.isNull() || bound.isEmpty() || (image.width() <= bound.width() && image.height() <= bound.height()))
        return image;
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage decodeRegion(const QByteArray &bytes, const QRect &uprightRegion)
{
    const QImage image = loadImage(bytes);
    return image.copy(uprightRegion.intersected(image.rect()));
}

namespace {
// The rectangle of the stored image that becomes `upright` once the reader turns the image
// by `transformation`; `stored` is the image's size as stored.
QRect storedRect(const QRect &upright, const QSize &stored, QImageIOHandler::Transformations transformation)
{
    const int x = upright.x(), y = upright.y(), w = upright.width(), h = upright.height();
    const int width = stored.width(), height = stored.height();
    // The flags combine into one value, so each case matches a whole orientation, not a single
    // bit.
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return { width - x - w, y, w, h };
    case QImageIOHandler::TransformationFlip:
        return { x, height - y - h, w, h };
    case QImageIOHandler::TransformationRotate180:
        return { width - x - w, height - y - h, w, h };
    case QImageIOHandler::TransformationRotate90:
        // The sides swap as well: with 400 x 300 stored, the upright part at (10, 20) sized 50 x
        // 60 comes from (20, 240) sized 60 x 50.
        return { y, height - x - w, h, w };
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return { width - y - h, height - x - w, h, w };
    case QImageIOHandler::TransformationFlipAndRotate90:
        return { y, x, h, w };
    case QImageIOHandler::TransformationRotate270:
        return { width - y - h, x, h, w };
    default:
        return upright;
    }
}
} // namespace

QImage decodeCheckedRegion(const QByteArray &bytes, const QRect &uprightRegion)
{
    QBuffer buffer;
    buffer.setData(withoutPngTextChunks(bytes));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Formats that only the engine's own loader reads take the whole-photo path.
    if (!reader.canRead())
        return decodeRegion(bytes, uprightRegion);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const QSize upright
        = transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    const QRect region = uprightRegion.intersected(QRect(QPoint(), upright));
    // Has to stop here, since a null clip rectangle means no clipping to the reader.
    if (region.isEmpty())
        throw WatermarkError(QStringLiteral("No part of the image lies in the region asked for"));
    // The reader clips before it applies the automatic transformation, hence stored coordinates
    // here, while the image read comes out upright.
    reader.setClipRect(storedRect(region, stored, transformation));
    QImage image;
    if (!reader.read(&image))
        throw WatermarkError(QStringLiteral("Cannot decode the image: %1").arg(reader.errorString()));
    return image;
}

QImage decodeFitted(const QByteArray &bytes, const QSize &bound) { return fitWithin(loadImage(bytes), bound); }
