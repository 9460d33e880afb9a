// SPDX-License-Identifier: MIT
#include "core/engine/image_loader.h"

#include "core/constants/byte_sizes.h"
#include "core/engine/heif_decoder.h"
#include "core/engine/large_buffer.h"
#include "core/engine/watermark_error.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstring>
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

// libjpeg decodes a JPEG whose data ends early "successfully", filling the rest with grey,
// and only warns; a stamped copy of half a photo must not pass for a result. Qt passes the
// warning on as a log message of its image-reader category, in the decoding thread, so
// the messages of that category are collected per thread while a decoder runs.
thread_local QStringList *t_decoderWarnings = nullptr;
QtMessageHandler g_nextMessageHandler = nullptr;

void collectDecoderWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_decoderWarnings && context.category && qstrncmp(context.category, "qt.gui.imageio", 14) == 0) {
        t_decoderWarnings->append(message);
        return;
    }
    if (g_nextMessageHandler)
        g_nextMessageHandler(type, context, message);
}

class DecoderWarnings {
public:
    DecoderWarnings()
    {
        static std::once_flag once;
        std::call_once(once, [] { g_nextMessageHandler = qInstallMessageHandler(collectDecoderWarnings); });
        t_decoderWarnings = &m_warnings;
    }
    ~DecoderWarnings() { t_decoderWarnings = nullptr; }
    DecoderWarnings(const DecoderWarnings &) = delete;
    DecoderWarnings &operator=(const DecoderWarnings &) = delete;

    // libjpeg's words for data that ends before the picture does, whatever follows it.
    std::optional<QString> prematureEnd() const
    {
        for (const QString &warning : m_warnings) {
            if (warning.contains(QLatin1String("premature end"), Qt::CaseInsensitive))
                return warning;
        }
        return std::nullopt;
    }

private:
    QStringList m_warnings;
};

quint16 le16(const uchar *data) { return qFromLittleEndian<quint16>(data); }
quint32 le32(const uchar *data) { return qFromLittleEndian<quint32>(data); }

// Run-length data is whole when it reaches its end-of-bitmap mark or covers every row.
bool bmpRunLengthDataIsWhole(const uchar *data, qint64 size, qint64 pos, qint64 rows, bool fourBit)
{
    qint64 row = 0;
    while (pos + 2 <= size) {
        const uchar count = data[pos];
        const uchar value = data[pos + 1];
        pos += 2;
        if (count > 0)
            continue; // a run of `count` pixels
        if (value == 0) { // end of line
            if (++row >= rows)
                return true;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // move right and down
            if (pos + 2 > size)
                return false;
            row += data[pos + 1];
            pos += 2;
            if (row >= rows)
                return true;
        } else { // `value` literal pixels, padded to an even number of bytes
            const qint64 literal = fourBit ? (value + 1) / 2 : value;
            pos += literal + (literal & 1);
        }
    }
    return false;
}

// Qt's BMP reader pads a file that ends early with filler. Uncompressed rows must all be
// there; run-length data must reach its end. Headers it does not understand are left to
// the decoder.
std::optional<QString> bmpDamage(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 30)
        return std::nullopt;
    const qint64 pixelOffset = le32(data + 10);
    const quint32 headerSize = le32(data + 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = 0;
    if (headerSize == 12) { // OS/2
        width = le16(data + 18);
        height = le16(data + 20);
        bitsPerPixel = le16(data + 24);
    } else if (headerSize >= 40 && size >= 34) {
        width = qAbs(qint64(qint32(le32(data + 18))));
        height = qAbs(qint64(qint32(le32(data + 22))));
        bitsPerPixel = le16(data + 28);
        compression = le32(data + 30);
    } else {
        return std::nullopt;
    }
    constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        // Fields straight from the file: a product too large to count is data no file holds.
        const qint64 rowBytes = (width * qint64(qMin<quint32>(bitsPerPixel, 64)) + 31) / 32 * 4;
        qint64 needed = 0;
        if (__builtin_mul_overflow(rowBytes, height, &needed) || __builtin_add_overflow(needed, pixelOffset, &needed))
            return QStringLiteral("the BMP header declares more pixel data than a file can hold");
        if (size < needed)
            return QStringLiteral("the BMP pixel data ends early (%1 of %2 bytes)").arg(size).arg(needed);
    } else if (compression == kRle8 || compression == kRle4) {
        if (!bmpRunLengthDataIsWhole(data, size, pixelOffset, height, compression == kRle4))
            return QStringLiteral("the BMP run-length data ends early");
    }
    return std::nullopt;
}

// Skips a chain of GIF sub-blocks; false when the data ends before its terminator.
bool skipGifSubBlocks(const uchar *data, qint64 size, qint64 &pos)
{
    while (pos < size) {
        const uchar length = data[pos++];
        if (length == 0)
            return true;
        pos += length;
    }
    return false;
}

// Qt's GIF reader shows whatever part of a frame arrived and fills the rest with the
// background. A GIF is whole when it is a sequence of known blocks, each block's data
// reaches its terminator, and the trailer follows.
std::optional<QString> gifDamage(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 13)
        return std::nullopt;
    const auto colourTableBytes = [](uchar flags) { return (flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0; };
    qint64 pos = 13 + colourTableBytes(data[10]);
    const QString cut = QStringLiteral("the GIF data ends before its terminator");
    while (pos < size) {
        const uchar block = data[pos];
        if (block == 0x3B) // trailer
            return std::nullopt;
        if (block == 0x21) { // extension: label, then sub-blocks
            pos += 2;
        } else if (block == 0x2C) { // image: descriptor, colour table, code size, sub-blocks
            if (pos + 10 > size)
                return cut;
            pos += 10 + colourTableBytes(data[pos + 9]) + 1;
        } else {
            // Qt skips what it does not know and shows the background for the rest.
            return QStringLiteral("the GIF data holds a block of unknown type %1").arg(block);
        }
        if (!skipGifSubBlocks(data, size, pos))
            return cut;
    }
    return cut;
}

// Qt's PNG reader stops after the image data and never looks at the rest; a file whose
// end is missing is damaged even when its pixels are all there. Each chunk is its
// length, type, data and checksum; a whole file reaches its end chunk.
std::optional<QString> pngDamage(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 pos = 8; // past the signature
    while (pos + 8 <= size) {
        const qint64 length = qFromBigEndian<quint32>(data + pos);
        const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        pos += 12 + length;
        if (end)
            return pos <= size ? std::nullopt : std::optional<QString>(QStringLiteral("the PNG data ends early"));
    }
    return QStringLiteral("the PNG data ends before its end chunk");
}

// The image data of a JPEG starts after its first start-of-scan segment, and stuffing
// keeps the end-of-image marker out of it, so a whole file has that marker somewhere
// after it. (Data cut short and followed by such a marker is caught by the decoder's
// warning.) Headers this walk does not understand are left to the decoder.
std::optional<QString> jpegDamage(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    const QString cut = QStringLiteral("the JPEG data is truncated");
    qint64 pos = 2; // past the start-of-image marker
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return std::nullopt;
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // markers without a length
            pos += 2;
            continue;
        }
        pos += 2 + ((qint64(data[pos + 2]) << 8) | data[pos + 3]);
        if (marker == 0xDA) // start of scan
            return bytes.indexOf(QByteArrayView("\xFF\xD9", 2), pos) < 0 ? std::optional<QString>(cut) : std::nullopt;
    }
    return cut;
}

std::optional<QString> structuralDamage(const QByteArray &format, const QByteArray &bytes)
{
    if (format == "bmp")
        return bmpDamage(bytes);
    if (format == "gif")
        return gifDamage(bytes);
    if (format == "png")
        return pngDamage(bytes);
    if (format == "jpeg" || format == "jpg")
        return jpegDamage(bytes);
    return std::nullopt;
}

// The size decoding will allocate. Qt reports a GIF's first frame, but allocates the
// logical screen the header declares, which a tiny frame may leave huge.
QSize declaredSize(const QByteArray &format, const QByteArray &bytes, const QSize &reported)
{
    if (format != "gif" || bytes.size() < 10)
        return reported;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const QSize screen(le16(data + 6), le16(data + 8));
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

void checkPlausibleSize(const QSize &size, qint64 fileBytes)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isValid() && pixels > kPixelsAlwaysPlausible
        && pixels > qMax<qint64>(fileBytes, 1) * kMaxPixelsPerFileByte) {
        throw WatermarkError(
            QStringLiteral("Cannot decode the image: %1 x %2 pixels declared in only %3 bytes (damaged, or built to "
                           "exhaust memory)")
                .arg(size.width())
                .arg(size.height())
                .arg(fileBytes));
    }
}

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

LoadedImage loadImageForWork(const QByteArray &bytes, int workBytesPerPixel)
{
    if (isHeif(bytes)) { // Qt has no HEIF plugin
        LoadedImage loaded;
        loaded.image = decodeHeif(bytes, [&](const QSize &declared) {
            checkPixelCount(declared);
            checkPlausibleSize(declared, bytes.size());
            loaded.reservation = MemoryBudget::global().reserve(
                qint64(declared.width()) * declared.height() * (kHeifDecodingBytesPerPixel + workBytesPerPixel),
                QStringLiteral("An image of %1 x %2 pixels").arg(declared.width()).arg(declared.height()));
        });
        return loaded;
    }
    raiseAllocationLimit();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);

    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        throw WatermarkError(QStringLiteral("Not a readable image: %1").arg(reader.errorString()));
    if (!isPhotoFormat(format))
        throw WatermarkError(QStringLiteral("Unsupported image format: %1").arg(QString::fromLatin1(format)));

    // Checked on the header first so that a small file declaring huge dimensions is
    // refused before anything is allocated; checked again after decoding for the
    // formats whose header does not tell the size.
    const QSize declared = declaredSize(format, bytes, reader.size());
    checkPixelCount(declared);
    checkPlausibleSize(declared, bytes.size());
    if (const auto damage = structuralDamage(format, bytes))
        throw WatermarkError(QStringLiteral("Cannot decode the image: ") + *damage);

    LoadedImage loaded;
    if (declared.isValid()) {
        const qint64 pixels = qint64(declared.width()) * declared.height();
        loaded.reservation
            = MemoryBudget::global().reserve(pixels * (decodingBytesPerPixel(reader.imageFormat()) + workBytesPerPixel),
                QStringLiteral("An image of %1 x %2 pixels").arg(declared.width()).arg(declared.height()));
    }

    {
        const DecoderWarnings warnings;
        loaded.image = decodeTarget(reader.size(), reader.imageFormat());
        if (!reader.read(&loaded.image))
            throw WatermarkError(QStringLiteral("Cannot decode the image: %1").arg(reader.errorString()));
        if (const auto prematureEnd = warnings.prematureEnd())
            throw WatermarkError(
                QStringLiteral("Cannot decode the image: the data is truncated (%1)").arg(*prematureEnd));
    }
    checkPixelCount(loaded.image.size());
    return loaded;
}

QImage loadImage(const QByteArray &bytes) { return loadImageForWork(bytes, 0).image; }
