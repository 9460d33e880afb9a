// SPDX-License-Identifier: MIT
#include "engine/encode/png_writer.h"

#include "base/constants/byte_sizes.h"
#include "engine/concurrency/idle_thread_work.h"
#include "engine/memory/large_buffer.h"

#include <QColorSpace>
#include <QMutex>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr std::array<uchar, 8> kSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
constexpr uchar kColorTypeRgb = 2;
constexpr uchar kColorTypeRgba = 6;

enum Filter : uchar { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, FilterCount = 5 };

void putUint32(uchar *out, quint32 value)
{
    out[0] = uchar(value >> 24);
    out[1] = uchar(value >> 16);
    out[2] = uchar(value >> 8);
    out[3] = uchar(value);
}

// Writes length, type and CRC around `dataLength` bytes already placed after the
// 8-byte chunk header at `chunk`; returns the chunk's total size.
qsizetype finishChunk(uchar *chunk, const char type[4], qsizetype dataLength)
{
    putUint32(chunk, quint32(dataLength));
    std::memcpy(chunk + 4, type, 4);
    const quint32 crc = libdeflate_crc32(0, chunk + 4, size_t(dataLength) + 4);
    putUint32(chunk + 8 + dataLength, crc);
    return dataLength + 12;
}

bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

// One row as PNG samples: R, G, B (and A, not premultiplied).
void unpackRow(const QImage &image, int y, bool withAlpha, uchar *out)
{
    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    const int width = image.width();
    if (!withAlpha) {
        for (int x = 0; x < width; ++x) {
            out[0] = uchar(qRed(row[x]));
            out[1] = uchar(qGreen(row[x]));
            out[2] = uchar(qBlue(row[x]));
            out += 3;
        }
        return;
    }
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = premultiplied ? qUnpremultiply(row[x]) : row[x];
        out[0] = uchar(qRed(pixel));
        out[1] = uchar(qGreen(pixel));
        out[2] = uchar(qBlue(pixel));
        out[3] = uchar(qAlpha(pixel));
        out += 4;
    }
}

// The byte each filter predicts from the one to the left (a), above (b) and above left
// (c). Paeth is written without branches so that the compiler can vectorise the loops.
template <Filter F> inline int predict(int a, int b, int c)
{
    if constexpr (F == None)
        return 0;
    else if constexpr (F == Sub)
        return a;
    else if constexpr (F == Up)
        return b;
    else if constexpr (F == Average)
        return (a + b) >> 1;
    else {
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
    }
}

// A bound on the bytes whose magnitudes are summed in 32 bits at a time.
constexpr qsizetype kCostBlock = qsizetype(1) << 24;

// Filters `length` bytes of `cur` against `prev` into `out` and returns the sum of the
// output's magnitudes read as signed bytes. Both rows are preceded by `bpp` zero bytes,
// so that the first pixel needs no special case.
template <Filter F>
quint64 applyFilter(
    const uchar *__restrict prev, const uchar *__restrict cur, qsizetype length, int bpp, uchar *__restrict out)
{
    quint64 cost = 0;
    for (qsizetype begin = 0; begin < length; begin += kCostBlock) {
        const qsizetype end = std::min(length, begin + kCostBlock);
        quint32 blockCost = 0;
        for (qsizetype i = begin; i < end; ++i) {
            const auto value = uchar(cur[i] - predict<F>(cur[i - bpp], prev[i], prev[i - bpp]));
            out[i] = value;
            blockCost += quint32(std::abs(int(static_cast<signed char>(value))));
        }
        cost += blockCost;
    }
    return cost;
}

// The usual heuristic: the filter whose output, read as signed bytes, sums to the
// smallest magnitude compresses best.
class RowFilter {
public:
    RowFilter(qsizetype rowBytes, int bytesPerPixel)
        : m_rowBytes(rowBytes)
        , m_bpp(bytesPerPixel)
        , m_candidates(size_t(rowBytes) * FilterCount)
    {
    }

    // Filters `cur` against `prev` (both preceded by bpp zero bytes; zeros above the first
    // row) into `out`, which gets the filter byte followed by the row; returns the cost of
    // the chosen filter.
    quint64 filter(const uchar *prev, const uchar *cur, uchar *out)
    {
        const std::array<quint64, FilterCount> cost {
            applyFilter<None>(prev, cur, m_rowBytes, m_bpp, candidate(None)),
            applyFilter<Sub>(prev, cur, m_rowBytes, m_bpp, candidate(Sub)),
            applyFilter<Up>(prev, cur, m_rowBytes, m_bpp, candidate(Up)),
            applyFilter<Average>(prev, cur, m_rowBytes, m_bpp, candidate(Average)),
            applyFilter<Paeth>(prev, cur, m_rowBytes, m_bpp, candidate(Paeth)),
        };
        const auto best = std::min_element(cost.begin(), cost.end());
        out[0] = uchar(best - cost.begin());
        std::memcpy(out + 1, candidate(out[0]), size_t(m_rowBytes));
        return *best;
    }

private:
    uchar *candidate(int filter) { return m_candidates.data() + filter * m_rowBytes; }

    qsizetype m_rowBytes;
    int m_bpp;
    std::vector<uchar> m_candidates;
};

// Filters rows [firstRow, endRow) into `out` (filter byte + samples each) and returns
// the sum of their costs.
quint64 filterRows(const QImage &image, bool withAlpha, int firstRow, int endRow, uchar *out)
{
    const int bpp = withAlpha ? 4 : 3;
    const qsizetype rowBytes = qsizetype(image.width()) * bpp;
    std::vector<uchar> prevBuffer(static_cast<size_t>(bpp + rowBytes), 0);
    std::vector<uchar> curBuffer(static_cast<size_t>(bpp + rowBytes), 0);
    uchar *prev = prevBuffer.data() + bpp;
    uchar *cur = curBuffer.data() + bpp;
    if (firstRow > 0)
        unpackRow(image, firstRow - 1, withAlpha, prev);
    RowFilter rowFilter(rowBytes, bpp);
    quint64 cost = 0;
    for (int y = firstRow; y < endRow; ++y) {
        unpackRow(image, y, withAlpha, cur);
        cost += rowFilter.filter(prev, cur, out + qsizetype(y - firstRow) * (rowBytes + 1));
        std::swap(prev, cur);
    }
    return cost;
}

// Rows [firstRow, endRow) as they are, each behind the filter byte None.
void copyRows(const QImage &image, bool withAlpha, int firstRow, int endRow, uchar *out)
{
    const qsizetype rowBytes = qsizetype(image.width()) * (withAlpha ? 4 : 3);
    for (int y = firstRow; y < endRow; ++y) {
        out[0] = None;
        unpackRow(image, y, withAlpha, out + 1);
        out += rowBytes + 1;
    }
}

// Raw bytes at the start of each band that decide how it is compressed.
constexpr qsizetype kTrialBytes = 512 * kKibibyte;

// Buffers for a band's rows, passed on from band to band: a thread reuses memory it has
// already faulted in instead of new memory for every band.
class RowBuffers {
public:
    explicit RowBuffers(qsizetype size)
        : m_size(size)
    {
    }

    // A buffer of the band size, handed back when the lease ends.
    class Lease {
    public:
        explicit Lease(RowBuffers &buffers)
            : m_buffers(buffers)
            , m_buffer(buffers.take())
        {
        }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        ~Lease() { m_buffers.giveBack(std::move(m_buffer)); }
        uchar *get() const { return m_buffer.get(); }

    private:
        RowBuffers &m_buffers;
        LargeBuffer m_buffer;
    };

private:
    LargeBuffer take()
    {
        {
            const QMutexLocker lock(&m_mutex);
            if (!m_free.empty()) {
                LargeBuffer buffer = std::move(m_free.back());
                m_free.pop_back();
                return buffer;
            }
        }
        return allocateLargeBuffer(m_size);
    }

    void giveBack(LargeBuffer buffer) noexcept
    {
        const QMutexLocker lock(&m_mutex);
        // Growing the list can only fail when memory is out; the buffer is then freed.
        try {
            m_free.push_back(std::move(buffer));
        } catch (const std::bad_alloc &) {
        }
    }

    const qsizetype m_size;
    QMutex m_mutex;
    std::vector<LargeBuffer> m_free;
};

// One band of rows, filtered as measured or as forced, compressed into a chunk of the
// image's zlib stream at `out`, which has `room` for at least deflateChunkBound() of the
// band's raw bytes. The band's first rows tell noise from smooth content, and for smooth content
// whether filtering pays: the rest of the band is filtered only when it does.
DeflateChunk encodeBand(const QImage &image, bool withAlpha, int firstRow, int endRow, bool last,
    const PngEncoding &encoding, RowBuffers &buffers, uchar *out, qsizetype room)
{
    const qsizetype rowBytes = qsizetype(image.width()) * (withAlpha ? 4 : 3) + 1;
    const qsizetype rawSize = rowBytes * (endRow - firstRow);
    if (encoding.rows == PngRows::Unfiltered) {
        const RowBuffers::Lease unfiltered(buffers);
        copyRows(image, withAlpha, firstRow, endRow, unfiltered.get());
        return deflateChunk(unfiltered.get(), rawSize, encoding.method.value_or(kSmoothDeflate), last, out);
    }

    const int sampleEnd = std::min(endRow, firstRow + int(std::max(qsizetype(1), kTrialBytes / rowBytes)));
    const qsizetype sampleSize = rowBytes * (sampleEnd - firstRow);
    const RowBuffers::Lease filtered(buffers);
    const bool noisy = double(filterRows(image, withAlpha, firstRow, sampleEnd, filtered.get())) / double(sampleSize)
        >= kNoisyMeanCost;
    const DeflateMethod method = encoding.method.value_or(noisy ? kNoisyDeflate : kSmoothDeflate);
    // A noisy band's chunk fills most of its room: huge pages. A smooth one's fills a
    // tenth of it, which in huge pages would hold whole megabytes of nothing.
    if (noisy)
        preferHugePages(out, room);
    if (!encoding.rows && !noisy) {
        // Smooth rows: unfiltered rows win where a stamp's repeated copies dominate,
        // filtered ones on a plain photo. The fastest method on the sample ranks the two
        // as slower ones do on the whole band, for a small part of their time. The trials
        // are written where the band's chunk goes.
        const RowBuffers::Lease unfiltered(buffers);
        copyRows(image, withAlpha, firstRow, endRow, unfiltered.get());
        if (deflateChunk(unfiltered.get(), sampleSize, kNoisyDeflate, false, out).size
            < deflateChunk(filtered.get(), sampleSize, kNoisyDeflate, false, out).size)
            return deflateChunk(unfiltered.get(), rawSize, method, last, out);
    }
    filterRows(image, withAlpha, sampleEnd, endRow, filtered.get() + sampleSize);
    return deflateChunk(filtered.get(), rawSize, method, last, out);
}

// The colour space as a PNG chunk's type and data: sRGB, an ICC profile, or nothing.
struct ColorChunk {
    const char *type = nullptr;
    QByteArray data;
};

ColorChunk colorChunk(const QColorSpace &colorSpace)
{
    if (!colorSpace.isValid())
        return {};
    if (colorSpace == QColorSpace(QColorSpace::SRgb))
        return { "sRGB", QByteArray(1, '\0') }; // perceptual rendering intent
    const QByteArray profile = colorSpace.iccProfile();
    if (profile.isEmpty())
        return {};
    // Profile name, its terminator, compression method 0 (zlib), the compressed profile.
    QByteArray data = QByteArrayLiteral("ICC profile") + QByteArray(2, '\0');
    const qsizetype prefix = data.size();
    data.resize(prefix + kZlibHeaderSize + deflateChunkBound(profile.size()) + kZlibTrailerSize);
    auto *stream = reinterpret_cast<uchar *>(data.data()) + prefix;
    const std::vector<DeflateChunk> compressed { deflateChunk(reinterpret_cast<const uchar *>(profile.constData()),
        profile.size(), DeflateMethod { DeflateMethod::Library::Libdeflate, 9 }, true, stream + kZlibHeaderSize) };
    data.resize(prefix + joinZlibStream(compressed, stream));
    return { "iCCP", data };
}

QByteArray encode(const QImage &source, const PngEncoding &encoding)
{
    if (source.isNull())
        return {};
    QImage image = source;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }

    const bool withAlpha = !isOpaque(image);
    const int height = image.height();
    const qsizetype rowBytes = qsizetype(image.width()) * (withAlpha ? 4 : 3) + 1;
    const int rowsPerBand = encoding.rowsPerBand > 0
        ? encoding.rowsPerBand
        : int(std::clamp(kPngBandBytes / rowBytes, qsizetype(1), qsizetype(height)));
    const int bandCount = (height + rowsPerBand - 1) / rowsPerBand;
    const ColorChunk color = colorChunk(image.colorSpace());

    // The file is written in place: its chunks before the image data, then each band
    // compressed into its own stretch of the buffer, sized for the worst case, and
    // finally the bands moved together behind the zlib header.
    constexpr qsizetype chunkOverhead = 12; // length, type, CRC
    const qsizetype colorSize = color.type ? chunkOverhead + color.data.size() : 0;
    const qsizetype idatStart = qsizetype(kSignature.size()) + chunkOverhead + 13 + colorSize;
    // Stretches of a few megabytes start on huge page boundaries and span whole huge pages,
    // so that a noisy band's can have them.
    const qsizetype chunkBound = deflateChunkBound(rowBytes * rowsPerBand);
    const bool hugeStretches = chunkBound >= kHugePageSize;
    const qsizetype bandBound = hugeStretches ? roundUpToHugePages(chunkBound) : chunkBound;
    const qsizetype alignmentRoom = hugeStretches ? kHugePageSize : 0;
    QByteArray png;
    png.resize(
        idatStart + 8 + kZlibHeaderSize + alignmentRoom + bandBound * bandCount + kZlibTrailerSize + chunkOverhead);
    auto *out = reinterpret_cast<uchar *>(png.data());
    uchar *const streamStart = out + idatStart + 8 + kZlibHeaderSize;
    uchar *const firstBand = hugeStretches ? alignToHugePage(streamStart) : streamStart;

    std::vector<DeflateChunk> chunks(static_cast<size_t>(bandCount));
    RowBuffers rowBuffers(rowBytes * rowsPerBand);
    runOnIdleThreads(bandCount, [&](int band) {
        const int firstRow = band * rowsPerBand;
        const int endRow = std::min(height, firstRow + rowsPerBand);
        chunks[size_t(band)] = encodeBand(image, withAlpha, firstRow, endRow, endRow == height, encoding, rowBuffers,
            firstBand + bandBound * band, bandBound);
    });

    std::memcpy(out, kSignature.data(), kSignature.size());
    uchar *chunk = out + kSignature.size();
    putUint32(chunk + 8, quint32(image.width()));
    putUint32(chunk + 12, quint32(height));
    chunk[16] = 8; // bits per sample
    chunk[17] = withAlpha ? kColorTypeRgba : kColorTypeRgb;
    chunk[18] = 0; // deflate
    chunk[19] = 0; // adaptive filtering
    chunk[20] = 0; // not interlaced
    chunk += finishChunk(chunk, "IHDR", 13);
    if (color.type) {
        std::memcpy(chunk + 8, color.data.constData(), size_t(color.data.size()));
        chunk += finishChunk(chunk, color.type, color.data.size());
    }
    chunk += finishChunk(chunk, "IDAT", joinZlibStream(chunks, chunk + 8));
    chunk += finishChunk(chunk, "IEND", 0);
    png.truncate(chunk - out);
    // Gives back the worst case's room; for a buffer of its own, without copying.
    png.squeeze();
    return png;
}
} // namespace

QByteArray encodePng(const QImage &image, const PngEncoding &encoding)
{
    try {
        return encode(image, encoding);
    } catch (const std::exception &) {
        // Out of memory or a compressor's failure: no bytes, which callers report.
        return {};
    }
}
