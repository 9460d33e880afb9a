// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <QThread>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {
constexpr std::array<uchar, 8> kSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
constexpr uchar kColorTypeRgb = 2;
constexpr uchar kColorTypeRgba = 6;
// Fewer rows per thread cost more in start-up than they save.
constexpr int kMinRowsPerThread = 128;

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
template <Filter F>
inline int predict(int a, int b, int c)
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
quint64 applyFilter(const uchar *__restrict prev, const uchar *__restrict cur, qsizetype length, int bpp,
    uchar *__restrict out)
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

// Filters rows [firstRow, endRow) and adds their cost to `cost`.
void filterRows(const QImage &image, bool withAlpha, int firstRow, int endRow, uchar *out, quint64 &cost)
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
    for (int y = firstRow; y < endRow; ++y) {
        unpackRow(image, y, withAlpha, cur);
        cost += rowFilter.filter(prev, cur, out + qsizetype(y) * (rowBytes + 1));
        std::swap(prev, cur);
    }
}

// The filtered rows (filter byte + samples each), as the image data stream wants them
// before compression, and the sum of their costs. Bands of rows are independent, so they
// are filtered in parallel.
struct FilteredRows {
    std::unique_ptr<uchar[]> data;
    quint64 cost = 0;
};

FilteredRows filteredRows(const QImage &image, bool withAlpha, qsizetype size)
{
    FilteredRows rows { std::unique_ptr<uchar[]>(new uchar[size_t(size)]) };
    const int height = image.height();
    const int threads = std::clamp(height / kMinRowsPerThread, 1, QThread::idealThreadCount());
    std::vector<quint64> costs(size_t(threads), 0);
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(filterRows, std::cref(image), withAlpha, int(qint64(height) * t / threads),
            int(qint64(height) * (t + 1) / threads), rows.data.get(), std::ref(costs[size_t(t)]));
    }
    filterRows(image, withAlpha, 0, height / threads, rows.data.get(), costs[0]);
    for (std::thread &helper : helpers)
        helper.join();
    for (quint64 cost : costs)
        rows.cost += cost;
    return rows;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

// The level the caller asked for, or the one for rows of this mean cost per byte.
int compressionLevelFor(const FilteredRows &rows, qsizetype rawSize, std::optional<int> requested)
{
    if (requested)
        return *requested;
    return double(rows.cost) / double(rawSize) >= kNoisyMeanCost ? kNoisyPngCompressionLevel : kPngCompressionLevel;
}

QByteArray encode(const QImage &source, std::optional<int> requestedLevel)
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
    const qsizetype rawSize = (qsizetype(image.width()) * (withAlpha ? 4 : 3) + 1) * image.height();
    FilteredRows rows = filteredRows(image, withAlpha, rawSize);
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(compressionLevelFor(rows, rawSize, requestedLevel)));
    if (!compressor)
        return {};

    constexpr qsizetype headerSize = qsizetype(kSignature.size()) + 25; // signature + IHDR
    constexpr qsizetype trailerSize = 12; // IEND
    const auto bound = qsizetype(libdeflate_zlib_compress_bound(compressor.get(), size_t(rawSize)));
    QByteArray png;
    png.resize(headerSize + 12 + bound + trailerSize);
    auto *out = reinterpret_cast<uchar *>(png.data());

    std::memcpy(out, kSignature.data(), kSignature.size());
    uchar *ihdr = out + kSignature.size();
    putUint32(ihdr + 8, quint32(image.width()));
    putUint32(ihdr + 12, quint32(image.height()));
    ihdr[16] = 8; // bits per sample
    ihdr[17] = withAlpha ? kColorTypeRgba : kColorTypeRgb;
    ihdr[18] = 0; // deflate
    ihdr[19] = 0; // adaptive filtering
    ihdr[20] = 0; // not interlaced
    finishChunk(ihdr, "IHDR", 13);

    uchar *idat = out + headerSize;
    const auto compressed = qsizetype(
        libdeflate_zlib_compress(compressor.get(), rows.data.get(), size_t(rawSize), idat + 8, size_t(bound)));
    rows.data.reset(); // before the squeeze below copies the result
    if (compressed == 0)
        return {};
    uchar *iend = idat + finishChunk(idat, "IDAT", compressed);
    finishChunk(iend, "IEND", 0);
    png.resize(iend + trailerSize - out);
    png.squeeze(); // callers keep many results; give back the unused compression bound
    return png;
}
} // namespace

QByteArray encodePng(const QImage &image)
{
    return encode(image, std::nullopt);
}

QByteArray encodePng(const QImage &image, int compressionLevel)
{
    return encode(image, compressionLevel);
}
