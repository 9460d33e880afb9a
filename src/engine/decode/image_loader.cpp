// SPDX-License-Identifier: MIT
#include "engine/decode/image_loader.h"

#include "base/constants/byte_sizes.h"
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/heif_decoder.h"
#include "engine/decode/jpeg_data_check.h"
#include "engine/decode/png_text_chunks.h"
#include "engine/decode/structural_damage.h"
#include "engine/memory/large_buffer.h"
#include "engine/watermark_error.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace {
bool isPhotoFormat(const QByteArray &format)
{
    static const QByteArrayList accepted { "jpeg", "jpg", "png", "bmp", "gif", "webp", "tiff", "tif" };
    return accepted.contains(format.toLower());
}

// Qt refuses rasters above 128 MB by default, which is about 33 megapixels of 32-bit
// pixels. The limit is process-wide, so it is raised once; the pixel cap and the memory
// budget checked before decoding are what keep memory bounded. The margin covers
// 16-bit-per-channel PNGs up to the cap.
void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr qint64 bytesPerPixel = 8;
        QImageReader::setAllocationLimit(int(kMaxImagePixels * bytesPerPixel / kMebibyte) + 1);
    });
}

// The size decoding will allocate. Qt reports a GIF's first frame, but allocates the
// logical screen the header declares, which a tiny frame may leave huge.
QSize declaredSize(const QByteArray &format, const QByteArray &bytes, const QSize &reported)
{
    if (format != "gif" || bytes.size() < 10)
        return reported;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const QSize screen(qFromLittleEndian<quint16>(data + 6), qFromLittleEndian<quint16>(data + 8));
    return reported.isValid() ? reported.expandedTo(screen) : screen;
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

void checkPlausibleSize(const QSize &size, qint64 fileBytes, const QByteArray &format)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isValid() && pixels > kPixelsAlwaysPlausible
        && pixels > qMax<qint64>(fileBytes, 1) * maxPixelsPerFileByte(format)) {
        throw WatermarkError(
            QStringLiteral("Cannot decode the image: %1 x %2 pixels declared in only %3 bytes (damaged, or built to "
                           "exhaust memory)")
                .arg(size.width())
                .arg(size.height())
                .arg(fileBytes));
    }
}

// Qt's decoders read their input through this, in chunks as they go (JPEG, PNG, GIF,
// TIFF): a read after the work was cancelled fails, so the decoder stops at its next
// read instead of running to the end of a picture no one will see.
class CancellableBuffer : public QBuffer {
protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (workCancelled())
            return -1;
        return QBuffer::readData(data, maxSize);
    }
};

// Whether a JPEG is progressive: its frame header comes before its first scan.
bool isProgressiveJpeg(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    qint64 pos = 2;
    while (pos + 4 <= bytes.size() && data[pos] == 0xFF) {
        const uchar marker = data[pos + 1];
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
            return true;
        if (marker == 0xDA)
            return false;
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        pos += 2 + ((qint64(data[pos + 2]) << 8) | data[pos + 3]);
    }
    return false;
}

// A progressive JPEG keeps every coefficient of the picture until its last scan: two
// bytes for each of 64 per block, up to three full-size components.
constexpr qint64 kProgressiveJpegBytesPerPixel = 6;

// What decoding a HEIF photo takes per pixel: libheif's YUV planes (up to 4:4:4), its
// interleaved RGBA conversion, and our copy of that.
constexpr qint64 kHeifDecodingBytesPerPixel = 11;

// What decoding takes per pixel: the decoder's raster, and as much again for a copy made
// when turning it upright or converting it.
qint64 decodingBytesPerPixel(QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return 2 * qint64(qMax(4, bits / 8));
}

// An empty image for the decoder to write into, in memory that takes huge pages
// (large_buffer.h). Qt's decoders reuse an image of the right size and format; for any
// other they allocate their own, and this one is simply dropped.
QImage decodeTarget(const QSize &size, QImage::Format format)
{
    if (!size.isValid()
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied))
        return {};
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    LargeBuffer pixels = allocateLargeBuffer(bytesPerLine * size.height());
    QImage image(
        pixels.get(), size.width(), size.height(), bytesPerLine, format,
        [](void *data) { LargeBufferDeleter()(static_cast<uchar *>(data)); }, pixels.get());
    if (image.isNull())
        return {};
    pixels.release(); // now the image's
    return image;
}
} // namespace

qint64 maxPixelsPerFileByte(const QByteArray &format)
{
    const QByteArray name = format.toLower();
    if (name == "jpeg" || name == "jpg")
        return 1'000;
    if (name == "gif")
        return 4'000;
    if (name == "png" || name == "tiff" || name == "tif")
        return 10'000;
    if (name == "webp" || name == "heif")
        return 2'000;
    return 20'000; // BMP
}

QSize sizeForLongEdge(const QSize &upright, int longEdge)
{
    const int longest = std::max(upright.width(), upright.height());
    if (longEdge <= 0 || longest <= longEdge)
        return upright;
    const auto shortEdge = [&](int edge) { return std::max(1, int(std::lround(double(edge) * longEdge / longest))); };
    return upright.width() >= upright.height() ? QSize(longEdge, shortEdge(upright.height()))
                                               : QSize(shortEdge(upright.width()), longEdge);
}

namespace {
// The upright size a photo of `upright` size is decoded at to fit `bound`: never larger.
QSize fittedSize(const QSize &upright, const QSize &bound)
{
    if (!bound.isValid() || bound.isEmpty() || (upright.width() <= bound.width() && upright.height() <= bound.height()))
        return upright;
    return upright.scaled(bound, Qt::KeepAspectRatio); // as QImage::scaled() sizes it
}

// How many eighths of a JPEG stored at `stored` libjpeg decodes when Qt's reader is asked
// for `wanted`: the fewest (1 to 8) that cover it, scaled exactly after.
int jpegEighths(const QSize &stored, const QSize &wanted)
{
    const double ratio = std::max(double(wanted.width()) / stored.width(), double(wanted.height()) / stored.height());
    return std::clamp(int(std::ceil(8 * ratio)), 1, 8);
}

QSize jpegReducedSize(const QSize &stored, const QSize &wanted)
{
    const int eighths = jpegEighths(stored, wanted);
    const auto scaled = [&](int edge) { return int((qint64(edge) * eighths + 7) / 8); };
    return { scaled(stored.width()), scaled(stored.height()) };
}

// What Qt's reader does to what libjpeg decoded, asked for `wanted` (in the stored
// orientation) and to turn it upright: scale it smoothly to the size, then turn it.
QImage finishedAsQtReaderDoes(QImage decoded, const QSize &wanted, QImageIOHandler::Transformations turn)
{
    if (decoded.size() != wanted)
        decoded = decoded.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (turn == QImageIOHandler::TransformationNone)
        return decoded;
    if (turn & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
        decoded = decoded.mirrored(
            turn.testFlag(QImageIOHandler::TransformationMirror), turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn & QImageIOHandler::TransformationRotate90)
        decoded = decoded.transformed(QTransform().rotate(90));
    return decoded;
}

qint64 pixelCount(const QSize &size) { return qint64(size.width()) * size.height(); }
} // namespace

LoadedImage loadImageForWork(const QByteArray &bytes, int workBytesPerPixel, const QSize &fitBound, int longEdge)
{
    if (isHeif(bytes)) { // Qt has no HEIF plugin
        LoadedImage loaded;
        throwIfCancelled();
        try {
            loaded.image = decodeHeif(bytes, [&](const QSize &declared) {
                checkPixelCount(declared);
                checkPlausibleSize(declared, bytes.size(), "heif");
                // libheif decodes the whole photo; the caller works on the scaled one.
                const QSize worked = fittedSize(sizeForLongEdge(declared, longEdge), fitBound);
                loaded.reservation = MemoryBudget::global().reserve(pixelCount(declared) * kHeifDecodingBytesPerPixel
                        + pixelCount(worked) * workBytesPerPixel + bytes.size(),
                    QStringLiteral("An image of %1 x %2 pixels").arg(declared.width()).arg(declared.height()));
                // libheif cannot be stopped once it decodes.
                throwIfCancelled();
            });
            loaded.outputSize = sizeForLongEdge(loaded.image.size(), longEdge);
            const QSize fitted = fittedSize(loaded.outputSize, fitBound);
            if (fitted != loaded.image.size())
                loaded.image = loaded.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } catch (const std::bad_alloc &) {
            throw WatermarkError(notEnoughMemoryMessage(loaded.reservation.bytes()));
        }
        return loaded;
    }
    raiseAllocationLimit();

    const QByteArray readerInput = withoutPngTextChunks(bytes);
    CancellableBuffer buffer;
    buffer.setData(readerInput);
    buffer.open(QIODevice::ReadOnly);

    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        throw WatermarkError(QStringLiteral("Not a readable image: %1").arg(reader.errorString()));
    if (!isPhotoFormat(format))
        throw WatermarkError(QStringLiteral("Unsupported image format: %1").arg(QString::fromLatin1(format)));

    // Checked on the header first so that a small file declaring huge dimensions is
    // refused before anything is allocated; the decoded size is checked again.
    const QSize declared = declaredSize(format, bytes, reader.size());
    // Every format accepted here states its size in its header, and Qt's readers report
    // it; one that cannot is damaged, and decoding it anyway gave rasters of any size,
    // unbudgeted (a 37-byte BMP came out at 8192 x 12288).
    if (!declared.isValid()) {
        throwIfCancelled(); // a cancelled read leaves the header unread too
        throw WatermarkError(QStringLiteral("Cannot decode the image: its header does not give its size"));
    }
    checkPixelCount(declared);
    checkPlausibleSize(declared, bytes.size(), format);
    if (const auto damage = structuralDamage(format, bytes))
        throw WatermarkError(QStringLiteral("Cannot decode the image: ") + *damage);

    const bool jpeg = format == "jpeg" || format == "jpg";
    // The size the reader is asked for is the stored one: it turns the picture upright after.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize stored = reader.size();
    LoadedImage loaded;
    loaded.outputSize = sizeForLongEdge(turned ? stored.transposed() : stored, longEdge);
    const QSize fitted = fittedSize(loaded.outputSize, fitBound);
    const QSize decoded = turned ? fitted.transposed() : fitted;
    // libjpeg decodes a reduced JPEG at one of its eighths, every other decoder the whole
    // picture; a progressive JPEG keeps the full picture's coefficients whatever the size.
    const QSize decoderRaster = jpeg && decoded != stored ? jpegReducedSize(stored, decoded) : declared;
    const qint64 progressive
        = jpeg && isProgressiveJpeg(bytes) ? kProgressiveJpegBytesPerPixel * pixelCount(declared) : 0;
    // The file's bytes are held while it is decoded, and the reader's copy of them without
    // their text: they count too.
    const qint64 heldBytes = bytes.size() + (readerInput.constData() == bytes.constData() ? 0 : readerInput.size());
    loaded.reservation
        = MemoryBudget::global().reserve(pixelCount(decoderRaster) * decodingBytesPerPixel(reader.imageFormat())
                + progressive + pixelCount(fitted) * workBytesPerPixel + heldBytes,
            QStringLiteral("An image of %1 x %2 pixels").arg(declared.width()).arg(declared.height()));
    throwIfCancelled();

    // libjpeg decodes a JPEG whose data ends early "successfully", filling the rest with
    // grey, and only warns; a stamped copy of half a photo must not pass for a result. The
    // pass that checks the data decodes a colour picture on the way, as Qt's reader would
    // (the data is read once); Qt's reader decodes any other.
    if (jpeg) {
        CheckedJpeg checked = checkJpegData(bytes, jpegEighths(stored, decoded),
            [](const QSize &size) { return decodeTarget(size, QImage::Format_RGB32); });
        if (checked.damage)
            throw WatermarkError(
                QStringLiteral("Cannot decode the image: the JPEG data is damaged (%1)").arg(*checked.damage));
        if (!checked.image.isNull()) {
            loaded.image = finishedAsQtReaderDoes(std::move(checked.image), decoded, reader.transformation());
            checkPixelCount(loaded.image.size());
            return loaded;
        }
    }
    if (decoded != stored)
        reader.setScaledSize(decoded);
    bool read = false;
    try {
        loaded.image = decodeTarget(decoded, reader.imageFormat());
        read = reader.read(&loaded.image);
    } catch (const std::bad_alloc &) {
        throw WatermarkError(notEnoughMemoryMessage(loaded.reservation.bytes()));
    }
    throwIfCancelled();
    // Qt's decoders fail with their usual words when the raster cannot be allocated.
    if (!read && !canAllocate(loaded.reservation.bytes()))
        throw WatermarkError(notEnoughMemoryMessage(loaded.reservation.bytes()));
    if (!read)
        throw WatermarkError(QStringLiteral("Cannot decode the image: %1").arg(reader.errorString()));
    checkPixelCount(loaded.image.size());
    return loaded;
}

QImage loadImage(const QByteArray &bytes) { return loadImageForWork(bytes, 0).image; }
