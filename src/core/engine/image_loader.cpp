// SPDX-License-Identifier: MIT
#include "image_loader.h"

#include "heif_decoder.h"
#include "watermark_error.h"

#include <QBuffer>
#include <QImageReader>

#include <mutex>

namespace {
bool isPhotoFormat(const QByteArray &format)
{
    static const QByteArrayList accepted { "jpeg", "jpg", "png", "bmp", "gif", "webp", "tiff", "tif" };
    return accepted.contains(format.toLower());
}

// Qt refuses rasters above 128 MB by default, which is about 33 megapixels of 32-bit
// pixels. The limit is process-wide, so it is raised once; the pixel cap checked before
// decoding is what keeps memory bounded. The margin covers 16-bit-per-channel PNGs up
// to the cap.
void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr qint64 bytesPerPixel = 8;
        QImageReader::setAllocationLimit(int(kMaxImagePixels * bytesPerPixel / (1024 * 1024)) + 1);
    });
}

// libjpeg decodes a truncated file "successfully", filling the missing part with grey and
// only warning about it; a stamped copy of half a photo must not pass for a result. The
// image data starts after the first start-of-scan segment, and stuffing keeps the
// end-of-image marker out of it, so a complete file has that marker somewhere after it.
// Headers this walk does not understand are left to the decoder's judgement.
bool isTruncatedJpeg(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype pos = 2; // past the start-of-image marker
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            pos += 2;
            continue;
        }
        pos += 2 + ((qsizetype(data[pos + 2]) << 8) | data[pos + 3]);
        if (marker == 0xDA) // start of scan
            return bytes.indexOf(QByteArrayView("\xFF\xD9", 2), pos) < 0;
    }
    return true;
}

void checkPixelCount(const QSize &size)
{
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
        throw WatermarkError(QStringLiteral("Image too large: %1 x %2 pixels (at most %3 megapixels are accepted)")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(kMaxImagePixels / 1'000'000));
    }
}
} // namespace

QImage loadImage(const QByteArray &bytes)
{
    if (isHeif(bytes)) // Qt has no HEIF plugin
        return decodeHeif(bytes);
    raiseAllocationLimit();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);

    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        throw WatermarkError(QStringLiteral("Not a readable image: %1").arg(reader.errorString()));
    if (!isPhotoFormat(format))
        throw WatermarkError(QStringLiteral("Unsupported image format: %1").arg(QString::fromLatin1(format)));

    // Checked on the header first so that a small file declaring huge dimensions is
    // refused before anything is allocated; checked again after decoding for the
    // formats whose header does not tell the size.
    checkPixelCount(reader.size());
    QImage image;
    if (!reader.read(&image))
        throw WatermarkError(QStringLiteral("Cannot decode the image: %1").arg(reader.errorString()));
    if ((format == "jpeg" || format == "jpg") && isTruncatedJpeg(bytes))
        throw WatermarkError(QStringLiteral("Cannot decode the image: the JPEG data is truncated"));
    checkPixelCount(image.size());
    return image;
}
