// SPDX-License-Identifier: MIT
#include "engine/decode/heif_decoder.h"

#include "engine/watermark_error.h"

#include <QColorSpace>
#include <QHash>
#include <QList>
#include <QSet>

#include <libheif/heif.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>

namespace {
// Turns the bytes of a HEIF or AVIF file into an upright QImage through libheif, and reads the
// declared size without decoding. Decoding and size queries both start at openPrimaryImage, which
// holds the libheif context and image handle in owning pointers built on the deleters here. Before
// decoding, HeifItems parses the file's boxes itself and reports a grid that cannot fill its
// picture. The caller's callback then sees the declared size and may throw, and only after that
// are pixels decoded, copied row by row and tagged with a colour space. The input bytes are
// borrowed throughout, so they must stay alive and unchanged during a call.
struct ContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(const heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(const heif_image *image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};
struct NclxDeleter {
    void operator()(heif_color_profile_nclx *nclx) const { heif_nclx_color_profile_free(nclx); }
};

// Turns a libheif failure into a WatermarkError, with `what` naming the step that failed.
// heifUprightSize relies on that exception type to report an unreadable file as an invalid size.
void check(const heif_error &error, const char *what)
{
    if (error.code != heif_error_Ok) {
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image (%1): %2")
                                 .arg(QLatin1String(what), QString::fromUtf8(error.message)));
    }
}

// The colour space the file declares: an embedded ICC profile, or the two nclx codes
// that phones and AVIF encoders use for sRGB and Display P3.
QColorSpace colorSpaceOf(const heif_image_handle *handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray profile(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        // An empty or unreadable profile gives an invalid QColorSpace, so the photo still decodes,
        // just without a colour tag.
        if (profile.isEmpty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(profile);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *raw = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok)
            return {};
        // libheif allocates the nclx struct for the caller, so it is owned from here on and freed
        // on each return below.
        const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(raw);
        // The sRGB transfer curve is required for both matches: with BT.709 primaries it makes
        // sRGB, with the EG 432-1 primaries Display P3. Any other combination stays untagged
        // rather than being labelled with a wrong space.
        if (nclx->transfer_characteristics != heif_transfer_characteristic_IEC_61966_2_1)
            return {};
        if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5)
            return QColorSpace(QColorSpace::SRgb);
        if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
            return QColorSpace(QColorSpace::DisplayP3);
        return {};
    }
    default:
        return {};
    }
}
// The boxes of a HEIF file that say which items the primary image is made of and where
// their data lies: enough to see a grid whose tiles cannot make up the picture it
// declares before libheif decodes it.
class HeifItems {
public:
    // Keeps a pointer into `bytes` without copying, so the array must outlive this object. All
    // parsing happens here; gridDamage() afterwards works from the collected tables and the grid's
    // own description.
    explicit HeifItems(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
    {
        forEachBox(0, m_size, [&](quint32 type, qint64 body, qint64 end) {
            // A meta box opens with four bytes of version and flags, so its child boxes start at
            // body + 4.
            if (type == fourCc("meta"))
                readMeta(body + 4, end);
        });
    }

    // What makes the primary grid unable to show the whole picture it declares; nothing
    // for a whole grid, for other primary images and for boxes this reader does not know.
    std::optional<QString> gridDamage() const
    {
        if (m_itemTypes.value(m_primary) != fourCc("grid"))
            return std::nullopt;
        const std::optional<Grid> grid = readGrid();
        if (!grid)
            return QStringLiteral("the grid's description is missing");
        const QList<quint32> tiles = m_tiles.value(m_primary);
        // Rows and columns are each 1 to 256, so a grid of 6 rows and 8 columns declares 48 tiles.
        // The primary item's dimg references must name exactly that many.
        const qint64 declared = qint64(grid->rows) * grid->columns;
        if (tiles.size() != declared)
            return QStringLiteral("the grid declares %1 tiles and names %2").arg(declared).arg(tiles.size());
        QSet<quint32> seen;
        QSet<qint64> offsets;
        QSize tileSize;
        for (quint32 tile : tiles) {
            if (!m_itemTypes.contains(tile))
                return QStringLiteral("tile %1 of the grid is missing").arg(tile);
            if (seen.contains(tile))
                return QStringLiteral("the grid uses tile %1 more than once").arg(tile);
            seen.insert(tile);
            const QList<Extent> extents = m_extents.value(tile);
            if (extents.isEmpty())
                return QStringLiteral("tile %1 of the grid has no data").arg(tile);
            // Offsets and lengths were clamped to the file size when read, so this sum cannot
            // overflow. In a 1000-byte file, offset 900 with length 200 ends at 1100 and is
            // refused. A start beyond the end of the file makes an open-ended extent's length
            // negative, which the first test catches.
            for (const Extent &extent : extents) {
                if (extent.length <= 0 || extent.offset + extent.length > m_size)
                    return QStringLiteral("the data of tile %1 ends outside the file").arg(tile);
            }
            // Encoders store every tile, even two that look alike, in its own bytes.
            if (offsets.contains(extents.constFirst().offset))
                return QStringLiteral("the grid's tiles share their data");
            offsets.insert(extents.constFirst().offset);
            const QSize size = m_sizes.value(tile);
            // A tile without a size property yields an invalid QSize, which counts as empty. The
            // first tile sets tileSize, and the later ones must equal it.
            if (size.isEmpty() || (tileSize.isValid() && size != tileSize))
                return QStringLiteral("the grid's tiles declare no common size");
            tileSize = size;
        }
        // Tiles may overshoot the picture but not fall short. With 512 x 512 tiles, 8 columns give
        // 4096 for a width of 4032, which is enough, but 5 rows give 2560 for a height of 3024, so
        // the message says 4032 x 2560 of 4032 x 3024.
        if (qint64(tileSize.width()) * grid->columns < grid->width
            || qint64(tileSize.height()) * grid->rows < grid->height)
            return QStringLiteral("its tiles cover %1 x %2 of the %3 x %4 pixels it declares")
                .arg(qMin<qint64>(qint64(tileSize.width()) * grid->columns, grid->width))
                .arg(qMin<qint64>(qint64(tileSize.height()) * grid->rows, grid->height))
                .arg(grid->width)
                .arg(grid->height);
        return std::nullopt;
    }

private:
    // A byte range counted from the start of the file, also for data stored in idat.
    struct Extent {
        qint64 offset = 0;
        qint64 length = 0;
    };
    struct Grid {
        quint32 rows = 0;
        quint32 columns = 0;
        qint64 width = 0;
        qint64 height = 0;
    };

    // Packs four characters big-endian, as number() reads a box type, so "grid" becomes
    // 0x67726964. The array parameter takes four characters plus the terminator, so a literal of
    // another length does not compile.
    static constexpr quint32 fourCc(const char (&code)[5])
    {
        return quint32(uchar(code[0])) << 24 | quint32(uchar(code[1])) << 16 | quint32(uchar(code[2])) << 8
            | quint32(uchar(code[3]));
    }

    // Compares against m_size - count instead of adding at + count, which could overflow for a
    // huge `at`.
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at <= m_size - count; }
    // Reads a big-endian integer without checking bounds, so the range has to be tested with has()
    // beforehand. Zero bytes give 0, which readLocations uses for fields whose declared width is
    // 0.
    quint64 number(qint64 at, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | m_data[at + i];
        return value;
    }

    // Calls `visit(type, body, end)` for each box between `at` and `end`.
    template <typename Visit> void forEachBox(qint64 at, qint64 end, Visit visit) const
    {
        while (has(at, 8) && at + 8 <= end) {
            qint64 size = qint64(number(at, 4));
            const quint32 type = quint32(number(at + 4, 4));
            qint64 body = at + 8;
            // A size of 1 means the real size follows the type as 64 bits, making the header 16
            // bytes long. Clamping it to the file size keeps the conversion to qint64 from turning
            // negative.
            if (size == 1) {
                if (!has(at, 16))
                    return;
                size = qint64(qMin<quint64>(number(at + 8, 8), quint64(m_size)));
                body = at + 16;
            } else if (size == 0) {
                // A size of 0 means the box runs to the end of the enclosing range.
                size = end - at;
            }
            // A box smaller than its own header, such as size 4 with an 8-byte header, or one
            // reaching past `end` stops the walk. This also guarantees that `at` advances by at
            // least 8 on each pass, so the loop ends.
            if (size < body - at || at + size > end)
                return;
            visit(type, body, at + size);
            at += size;
        }
    }

    void readMeta(qint64 at, qint64 end)
    {
        forEachBox(at, end, [&](quint32 type, qint64 body, qint64 boxEnd) {
            if (!has(body, 4))
                return;
            // The version selects field widths in the boxes that have one. idat and iprp do not,
            // so for them this byte is plain content and goes unused.
            const int version = m_data[body];
            if (type == fourCc("pitm") && has(body + 4, version == 0 ? 2 : 4))
                m_primary = quint32(number(body + 4, version == 0 ? 2 : 4));
            else if (type == fourCc("iinf"))
                forEachBox(body + 4 + (version == 0 ? 2 : 4), boxEnd, [&](quint32 entryType, qint64 entry, qint64) {
                    // Entries below version 2 have no four-character item type at this place, so
                    // they are skipped.
                    if (entryType == fourCc("infe") && has(entry, 4) && m_data[entry] >= 2) {
                        const int idBytes = m_data[entry] == 2 ? 2 : 4;
                        // After the four version and flag bytes come the item id, two bytes of
                        // protection index and the type. The type is thus at entry + 8 with a
                        // 2-byte id and at entry + 10 with a 4-byte one.
                        if (has(entry + 4, idBytes + 2 + 4))
                            m_itemTypes.insert(
                                quint32(number(entry + 4, idBytes)), quint32(number(entry + 4 + idBytes + 2, 4)));
                    }
                });
            else if (type == fourCc("iref"))
                readReferences(body + 4, boxEnd, version == 0 ? 2 : 4);
            else if (type == fourCc("iloc"))
                readLocations(body, boxEnd);
            else if (type == fourCc("idat"))
                m_idat = { body, boxEnd - body };
            else if (type == fourCc("iprp"))
                readProperties(body, boxEnd);
        });
    }

    // Collects, for each derived item, the items it is built from, in file order. The child box's
    // type is the kind of reference, and dimg is the one that links a grid to its tiles.
    void readReferences(qint64 at, qint64 end, int idBytes)
    {
        forEachBox(at, end, [&](quint32 type, qint64 body, qint64) {
            if (type != fourCc("dimg") || !has(body, idBytes + 2))
                return;
            const auto from = quint32(number(body, idBytes));
            const auto count = qint64(number(body + idBytes, 2));
            QList<quint32> &to = m_tiles[from];
            // A list cut off by the end of the file is kept short; gridDamage() then sees fewer
            // tiles than the grid declares.
            for (qint64 i = 0; i < count && has(body + idBytes + 2 + i * idBytes, idBytes); ++i)
                to.append(quint32(number(body + idBytes + 2 + i * idBytes, idBytes)));
        });
    }

    void readLocations(qint64 at, qint64 end)
    {
        if (!has(at, 8))
            return;
        const int version = m_data[at];
        // The field widths are packed as nibbles: 0x44 means 4-byte offsets and 4-byte lengths.
        // The next byte holds the base offset's width and, from version 1 on, that of the extent
        // index.
        const int offsetBytes = m_data[at + 4] >> 4;
        const int lengthBytes = m_data[at + 4] & 15;
        const int baseBytes = m_data[at + 5] >> 4;
        const int indexBytes = version >= 1 ? m_data[at + 5] & 15 : 0;
        const int idBytes = version < 2 ? 2 : 4;
        qint64 pos = at + 6;
        const qint64 items = qint64(number(pos, idBytes));
        pos += idBytes;
        for (qint64 i = 0; i < items; ++i) {
            if (!has(pos, idBytes + 2 + 2 + baseBytes + 2) || pos > end)
                return;
            const auto item = quint32(number(pos, idBytes));
            pos += idBytes;
            int method = 0;
            if (version >= 1) {
                method = int(number(pos, 2) & 15);
                pos += 2;
            }
            pos += 2; // data reference
            // Clamping each value to the file size keeps it non-negative as a qint64 and keeps the
            // sum of base and offset far from overflow, while an excessive value still fails the
            // range test later.
            const auto base = qint64(qMin<quint64>(number(pos, baseBytes), quint64(m_size)));
            pos += baseBytes;
            const qint64 count = qint64(number(pos, 2));
            pos += 2;
            QList<Extent> extents;
            for (qint64 e = 0; e < count; ++e) {
                // Running out of data ends the whole read. Items recorded earlier stay, but this
                // one is dropped and so has no extents.
                if (!has(pos, indexBytes + offsetBytes + lengthBytes))
                    return;
                pos += indexBytes;
                const auto offset = qint64(qMin<quint64>(number(pos, offsetBytes), quint64(m_size)));
                pos += offsetBytes;
                const auto length = qint64(qMin<quint64>(number(pos, lengthBytes), quint64(m_size)));
                pos += lengthBytes;
                // In idat (method 1) offsets count from its start; a length of 0 means
                // "to the end of the file".
                const qint64 start = (method == 1 ? m_idat.offset : 0) + base + offset;
                // In a 5000-byte file, a start of 1200 with length 0 becomes an extent of 3800
                // bytes.
                extents.append({ start, length == 0 && method == 0 ? m_size - start : length });
            }
            // Extents are kept for methods 0 and 1, the two whose offsets are turned into file
            // positions above.
            if (method == 0 || method == 1)
                m_extents.insert(item, extents);
        }
    }

    // Links items to their declared sizes. Both child boxes are gathered first and joined at the
    // end, so it does not matter whether ipco or ipma comes first.
    void readProperties(qint64 at, qint64 end)
    {
        QList<QSize> sizes; // per property, by index from 1; invalid for other properties
        QList<QPair<quint32, QList<int>>> associations;
        forEachBox(at, end, [&](quint32 type, qint64 body, qint64 boxEnd) {
            if (type == fourCc("ipco")) {
                forEachBox(body, boxEnd, [&](quint32 property, qint64 content, qint64) {
                    // Other properties append an invalid size too, because associations refer to
                    // properties by position and a skipped one would shift all that follow.
                    if (property == fourCc("ispe") && has(content, 12))
                        sizes.append(QSize(int(qMin<quint64>(number(content + 4, 4), INT_MAX)),
                            int(qMin<quint64>(number(content + 8, 4), INT_MAX))));
                    else
                        sizes.append(QSize());
                });
            } else if (type == fourCc("ipma") && has(body, 8)) {
                const int version = m_data[body];
                const bool wideIndex = m_data[body + 3] & 1;
                const int idBytes = version < 1 ? 2 : 4;
                const qint64 entries = qint64(number(body + 4, 4));
                qint64 pos = body + 8;
                for (qint64 i = 0; i < entries && has(pos, idBytes + 1) && pos < boxEnd; ++i) {
                    const auto item = quint32(number(pos, idBytes));
                    const int count = m_data[pos + idBytes];
                    pos += idBytes + 1;
                    QList<int> indices;
                    for (int a = 0; a < count && has(pos, wideIndex ? 2 : 1); ++a) {
                        // The top bit is a flag, not part of the index, so it is masked off: 0x83
                        // means property 3, and 0x8005 in the wide form means property 5.
                        indices.append(wideIndex ? int(number(pos, 2) & 0x7FFF) : m_data[pos] & 0x7F);
                        pos += wideIndex ? 2 : 1;
                    }
                    associations.append({ item, indices });
                }
            }
        });
        for (const auto &[item, indices] : std::as_const(associations)) {
            for (int index : indices) {
                // Indices count from 1, so index 3 reads sizes.at(2); 0 refers to no property. If
                // an item has several valid sizes, the last one wins.
                if (index >= 1 && index <= sizes.size() && sizes.at(index - 1).isValid())
                    m_sizes.insert(item, sizes.at(index - 1));
            }
        }
    }

    // Reads the grid's description from the primary item's data: version, flags, rows, columns,
    // then width and height. Data split over several extents or too short gives nullopt, which
    // gridDamage() reports as a missing description.
    std::optional<Grid> readGrid() const
    {
        const QList<Extent> extents = m_extents.value(m_primary);
        if (extents.size() != 1 || !has(extents.constFirst().offset, 8))
            return std::nullopt;
        const qint64 at = extents.constFirst().offset;
        // Bit 0 of the flags selects 4-byte width and height instead of 2-byte ones, so the whole
        // description takes 12 or 8 bytes.
        const int fieldBytes = (m_data[at + 1] & 1) ? 4 : 2;
        const qint64 fieldsBytes = qint64(2) * fieldBytes;
        if (m_data[at] != 0 || extents.constFirst().length < 4 + fieldsBytes || !has(at + 4, fieldsBytes))
            return std::nullopt;
        // Rows and columns are stored minus one: bytes 5 and 7 mean 6 rows and 8 columns.
        return Grid { quint32(m_data[at + 2]) + 1, quint32(m_data[at + 3]) + 1, qint64(number(at + 4, fieldBytes)),
            qint64(number(at + 4 + fieldBytes, fieldBytes)) };
    }

    const uchar *m_data;
    qint64 m_size;
    quint32 m_primary = 0;
    Extent m_idat;
    QHash<quint32, quint32> m_itemTypes;
    QHash<quint32, QList<quint32>> m_tiles;
    QHash<quint32, QList<Extent>> m_extents;
    QHash<quint32, QSize> m_sizes;
};

// The file's primary image, with the context that owns it.
struct PrimaryImage {
    // Declared before the handle because members are destroyed in reverse order, so the handle is
    // released before its context.
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<const heif_image_handle, HandleDeleter> handle;
    QSize uprightSize() const
    {
        return QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    }
};

PrimaryImage openPrimaryImage(const QByteArray &bytes)
{
    PrimaryImage primary { std::unique_ptr<heif_context, ContextDeleter>(heif_context_alloc()), {} };
    if (!primary.context)
        throw std::bad_alloc();
    // libheif keeps reading from `bytes` instead of a copy, so the array must outlive the returned
    // PrimaryImage, including the later decode.
    check(heif_context_read_from_memory_without_copy(
              primary.context.get(), bytes.constData(), size_t(bytes.size()), nullptr),
        "reading the file");
    heif_image_handle *rawHandle = nullptr;
    check(heif_context_get_primary_image_handle(primary.context.get(), &rawHandle), "finding the photo");
    primary.handle.reset(rawHandle);
    return primary;
}
} // namespace

bool isHeif(const QByteArray &bytes)
{
    // The file type box sits at the start, so 64 bytes are enough to look at, and the cap keeps
    // the cast to int in range.
    const int length = int(std::min<qsizetype>(bytes.size(), 64));
    const heif_filetype_result type = heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()), length);
    // A HEIF file libheif cannot decode still counts, so that loadImageForWork sends it to
    // decodeHeif and the user gets libheif's reason. An undecided result counts as not HEIF.
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

QImage decodeHeif(const QByteArray &bytes, const std::function<void(const QSize &)> &beforeDecoding)
{
    const PrimaryImage primary = openPrimaryImage(bytes);
    const auto &handle = primary.handle;

    // The size after rotation, known from the boxes before any pixel is decoded.
    const int width = primary.uprightSize().width();
    const int height = primary.uprightSize().height();
    if (width <= 0 || height <= 0)
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image: it declares no size"));
    // libheif fills what a grid's tiles do not cover with black and reports success.
    if (const auto damage = HeifItems(bytes).gridDamage())
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image: ") + *damage);
    // Runs after the size and grid checks, so a file refused by them never reaches the callback.
    // If it throws, the owning pointers release the context and handle.
    beforeDecoding(QSize(width, height));

    const bool withAlpha = heif_image_handle_has_alpha_channel(handle.get());
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    // The QImage formats used below hold 8 bits per channel, so deeper photos have to be reduced
    // by libheif.
    options->convert_hdr_to_8bit = 1;
    options->strict_decoding = 1; // a truncated photo is an error, not a grey half
    heif_image *rawImage = nullptr;
    check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
              withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()),
        "decoding the photo");
    const std::unique_ptr<const heif_image, ImageDeleter> decoded(rawImage);

    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    // The caller approved the declared size and the copy below relies on it, so a decoded plane of
    // another size is refused rather than read out of bounds.
    if (!pixels || heif_image_get_width(decoded.get(), heif_channel_interleaved) != width
        || heif_image_get_height(decoded.get(), heif_channel_interleaved) != height)
        throw WatermarkError(QStringLiteral("Cannot decode the HEIF image: the decoder returned no pixels"));
    QImage image(width, height, withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        throw std::bad_alloc();
    // Rows are copied one at a time because the two sides may pad them differently. A 5-pixel RGB
    // row has 15 bytes of pixels, but QImage aligns it to 16, and libheif reports its own stride.
    const size_t rowBytes = size_t(width) * (withAlpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels + qsizetype(y) * stride, rowBytes);
    // Tags the image with its colour space; the pixel values are not converted.
    image.setColorSpace(colorSpaceOf(handle.get()));
    return image;
}

QSize heifUprightSize(const QByteArray &bytes)
{
    // Unreadable files come back as an invalid size, while other exceptions, such as
    // std::bad_alloc from openPrimaryImage, still reach the caller.
    try {
        const QSize size = openPrimaryImage(bytes).uprightSize();
        return size.isEmpty() ? QSize() : size;
    } catch (const WatermarkError &) {
        return {};
    }
}
