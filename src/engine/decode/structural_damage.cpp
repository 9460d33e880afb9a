// SPDX-License-Identifier: MIT
#include "engine/decode/structural_damage.h"

#include <QHash>
#include <QList>
#include <QtEndian>

#include <array>
#include <cstring>

namespace {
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

// How many pixels the LZW data of a GIF frame yields before its end code or the end of
// its data, counting no further than `needed`. Only the lengths of the code table's
// strings are kept: enough to count, without decoding a single pixel.
qint64 gifLzwPixelCount(const QByteArray &codes, int minimumCodeSize, qint64 needed)
{
    if (minimumCodeSize < 1 || minimumCodeSize > 11)
        return 0;
    constexpr int kMaxCodes = 4096;
    std::array<quint16, kMaxCodes> lengths {};
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    for (int code = 0; code < clear; ++code)
        lengths[code] = 1;
    int codeSize = minimumCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    qint64 count = 0;
    quint32 bits = 0;
    int bitCount = 0;
    qsizetype pos = 0;
    while (count < needed) {
        while (bitCount < codeSize) {
            if (pos >= codes.size())
                return count;
            bits |= quint32(uchar(codes.at(pos++))) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return count;
        int length = 0;
        if (previous < 0) {
            if (code >= clear)
                return count; // no string to refer to yet: garbled
            length = 1;
        } else if (code < next) {
            length = lengths[code];
        } else if (code == next) {
            length = lengths[previous] + 1;
        } else {
            return count; // a code the table does not hold yet: garbled
        }
        if (previous >= 0 && next < kMaxCodes) {
            lengths[next] = quint16(qMin(lengths[previous] + 1, 0xFFFF));
            if (++next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        count += length;
        previous = code;
    }
    return count;
}

// Qt's GIF reader shows whatever part of a frame arrived and fills the rest with the
// background. A GIF is whole when it is a sequence of known blocks, each block's data
// reaches its terminator, the trailer follows, and the first frame's image data (the
// one shown) yields a pixel for every pixel of the frame.
std::optional<QString> gifDamage(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 13)
        return std::nullopt;
    const auto colourTableBytes = [](uchar flags) { return (flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0; };
    qint64 pos = 13 + colourTableBytes(data[10]);
    const QString cut = QStringLiteral("the GIF data ends before its terminator");
    bool firstFrame = true;
    while (pos < size) {
        const uchar block = data[pos];
        if (block == 0x3B) // trailer
            return std::nullopt;
        if (block == 0x21) { // extension: label, then sub-blocks
            pos += 2;
            if (!skipGifSubBlocks(data, size, pos))
                return cut;
        } else if (block == 0x2C) { // image: descriptor, colour table, code size, sub-blocks
            if (pos + 10 > size)
                return cut;
            const qint64 pixels = qint64(le16(data + pos + 5)) * le16(data + pos + 7);
            pos += 10 + colourTableBytes(data[pos + 9]);
            if (pos >= size)
                return cut;
            const int minimumCodeSize = data[pos++];
            QByteArray codes;
            while (pos < size && data[pos] != 0) {
                const qint64 length = data[pos];
                codes.append(bytes.mid(pos + 1, length));
                pos += 1 + length;
            }
            if (pos >= size)
                return cut;
            ++pos; // the terminator
            if (firstFrame) {
                const qint64 decoded = gifLzwPixelCount(codes, minimumCodeSize, pixels);
                if (decoded < pixels)
                    return QStringLiteral("the GIF image data covers %1 of the frame's %2 pixels")
                        .arg(decoded)
                        .arg(pixels);
            }
            firstFrame = false;
        } else {
            // Qt skips what it does not know and shows the background for the rest.
            return QStringLiteral("the GIF data holds a block of unknown type %1").arg(block);
        }
    }
    return cut;
}

// Strips or tiles of a baseline TIFF's first directory: every one the picture needs must
// be listed, hold data, and lie inside the file. libtiff fills a missing one with
// whatever its buffer held when errors are not fatal, as for Qt's RGBA path. BigTIFF and
// layouts this walk does not understand are left to the decoder.
std::optional<QString> tiffDamage(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 8)
        return std::nullopt;
    const bool little = data[0] == 'I';
    const auto u16 = [&](qint64 at) -> quint32 {
        return little ? qFromLittleEndian<quint16>(data + at) : qFromBigEndian<quint16>(data + at);
    };
    const auto u32 = [&](qint64 at) -> quint32 {
        return little ? qFromLittleEndian<quint32>(data + at) : qFromBigEndian<quint32>(data + at);
    };
    if (u16(2) != 42)
        return std::nullopt;
    const qint64 directory = u32(4);
    if (directory + 2 > size)
        return QStringLiteral("the TIFF directory lies outside the file");
    const qint64 entries = u16(directory);
    if (directory + 2 + entries * 12 > size)
        return QStringLiteral("the TIFF directory ends early");

    // One tag's values as numbers; std::nullopt when they lie outside the file.
    const auto values = [&](qint64 entry) -> std::optional<QList<quint32>> {
        const quint32 type = u16(entry + 2);
        const qint64 count = u32(entry + 4);
        const int width = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (width == 0 || count > size)
            return QList<quint32>();
        const qint64 at = count * width <= 4 ? entry + 8 : qint64(u32(entry + 8));
        if (at + count * width > size)
            return std::nullopt;
        QList<quint32> list;
        list.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            list.append(width == 2 ? u16(at + i * 2) : u32(at + i * 4));
        return list;
    };
    QHash<quint32, QList<quint32>> tags;
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + i * 12;
        const quint32 tag = u16(entry);
        if (tag == 256 || tag == 257 || tag == 273 || tag == 277 || tag == 278 || tag == 279 || tag == 284 || tag == 322
            || tag == 323 || tag == 324 || tag == 325) {
            const auto list = values(entry);
            if (!list)
                return QStringLiteral("the TIFF strip table lies outside the file");
            tags.insert(tag, *list);
        }
    }
    const auto first = [&](quint32 tag, quint32 fallback) {
        const QList<quint32> list = tags.value(tag);
        return list.isEmpty() ? fallback : list.constFirst();
    };
    const qint64 width = first(256, 0);
    const qint64 height = first(257, 0);
    const qint64 planes = first(284, 1) == 2 ? qMax<quint32>(first(277, 1), 1) : 1;
    const bool tiled = tags.contains(324);
    const QList<quint32> offsets = tags.value(tiled ? 324 : 273);
    const QList<quint32> counts = tags.value(tiled ? 325 : 279);
    if (width == 0 || height == 0 || offsets.isEmpty())
        return std::nullopt;
    qint64 needed = 0;
    if (tiled) {
        const qint64 tileWidth = first(322, 0);
        const qint64 tileHeight = first(323, 0);
        if (tileWidth == 0 || tileHeight == 0)
            return std::nullopt;
        needed = (width + tileWidth - 1) / tileWidth * ((height + tileHeight - 1) / tileHeight) * planes;
    } else {
        const qint64 rowsPerStrip = qBound<qint64>(1, first(278, quint32(height)), height);
        needed = (height + rowsPerStrip - 1) / rowsPerStrip * planes;
    }
    const QString kind = tiled ? QStringLiteral("tiles") : QStringLiteral("strips");
    if (offsets.size() < needed || counts.size() < needed)
        return QStringLiteral("the TIFF lists %1 of its %2 %3")
            .arg(qMin(offsets.size(), counts.size()))
            .arg(needed)
            .arg(kind);
    for (qint64 i = 0; i < needed; ++i) {
        if (counts.at(i) == 0 || qint64(offsets.at(i)) + counts.at(i) > size)
            return QStringLiteral("the TIFF data ends before its %1 do (%2 of %3 whole)").arg(kind).arg(i).arg(needed);
    }
    return std::nullopt;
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
// after it. (Data cut short and followed by such a marker is caught by the pass over the
// entropy-coded data, jpeg_data_check.h.) Headers this walk does not understand are left
// to the decoder.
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

} // namespace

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
    if (format == "tiff" || format == "tif")
        return tiffDamage(bytes);
    return std::nullopt;
}
