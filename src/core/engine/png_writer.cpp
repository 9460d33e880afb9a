#include "png_writer.h"

#include <QThread>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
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
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = premultiplied ? qUnpremultiply(row[x]) : row[x];
        *out++ = uchar(qRed(pixel));
        *out++ = uchar(qGreen(pixel));
        *out++ = uchar(qBlue(pixel));
        if (withAlpha)
            *out++ = uchar(qAlpha(pixel));
    }
}

inline uchar paethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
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

    // Filters `cur` against `prev` (zeros above the first row) into `out`, which gets the
    // filter byte followed by the row.
    void filter(const uchar *prev, const uchar *cur, uchar *out)
    {
        uchar *none = candidate(None), *sub = candidate(Sub), *up = candidate(Up), *avg = candidate(Average),
              *paeth = candidate(Paeth);
        std::array<quint64, FilterCount> cost {};
        for (qsizetype i = 0; i < m_rowBytes; ++i) {
            const int x = cur[i];
            const int a = i >= m_bpp ? cur[i - m_bpp] : 0;
            const int b = prev[i];
            const int c = i >= m_bpp ? prev[i - m_bpp] : 0;
            none[i] = uchar(x);
            sub[i] = uchar(x - a);
            up[i] = uchar(x - b);
            avg[i] = uchar(x - ((a + b) >> 1));
            paeth[i] = uchar(x - paethPredictor(a, b, c));
            cost[None] += magnitude(none[i]);
            cost[Sub] += magnitude(sub[i]);
            cost[Up] += magnitude(up[i]);
            cost[Average] += magnitude(avg[i]);
            cost[Paeth] += magnitude(paeth[i]);
        }
        const auto best = uchar(std::min_element(cost.begin(), cost.end()) - cost.begin());
        out[0] = best;
        std::memcpy(out + 1, candidate(best), size_t(m_rowBytes));
    }

private:
    static int magnitude(uchar value) { return value < 128 ? value : 256 - value; }
    uchar *candidate(int filter) { return m_candidates.data() + filter * m_rowBytes; }

    qsizetype m_rowBytes;
    int m_bpp;
    std::vector<uchar> m_candidates;
};

void filterRows(const QImage &image, bool withAlpha, int firstRow, int endRow, uchar *out)
{
    const int bpp = withAlpha ? 4 : 3;
    const qsizetype rowBytes = qsizetype(image.width()) * bpp;
    std::vector<uchar> prev(static_cast<size_t>(rowBytes), 0);
    std::vector<uchar> cur(static_cast<size_t>(rowBytes));
    if (firstRow > 0)
        unpackRow(image, firstRow - 1, withAlpha, prev.data());
    RowFilter rowFilter(rowBytes, bpp);
    for (int y = firstRow; y < endRow; ++y) {
        unpackRow(image, y, withAlpha, cur.data());
        rowFilter.filter(prev.data(), cur.data(), out + qsizetype(y) * (rowBytes + 1));
        std::swap(prev, cur);
    }
}

// The filtered rows (filter byte + samples each), as the image data stream wants them
// before compression. Bands of rows are independent, so they are filtered in parallel.
std::unique_ptr<uchar[]> filteredRows(const QImage &image, bool withAlpha, qsizetype size)
{
    std::unique_ptr<uchar[]> out(new uchar[size_t(size)]);
    const int height = image.height();
    const int threads = std::clamp(height / kMinRowsPerThread, 1, QThread::idealThreadCount());
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(filterRows, std::cref(image), withAlpha, int(qint64(height) * t / threads),
            int(qint64(height) * (t + 1) / threads), out.get());
    }
    filterRows(image, withAlpha, 0, height / threads, out.get());
    for (std::thread &helper : helpers)
        helper.join();
    return out;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};
} // namespace

QByteArray encodePng(const QImage &source, int compressionLevel)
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
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(compressionLevel));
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
    qsizetype compressed = 0;
    {
        const std::unique_ptr<uchar[]> raw = filteredRows(image, withAlpha, rawSize);
        compressed = qsizetype(
            libdeflate_zlib_compress(compressor.get(), raw.get(), size_t(rawSize), idat + 8, size_t(bound)));
    }
    if (compressed == 0)
        return {};
    uchar *iend = idat + finishChunk(idat, "IDAT", compressed);
    finishChunk(iend, "IEND", 0);
    png.resize(iend + trailerSize - out);
    png.squeeze(); // callers keep many results; give back the unused compression bound
    return png;
}
