// SPDX-License-Identifier: MIT
#include "engine/encode/zlib_chunks.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 9;
// zlib header: deflate with a 32 KiB window, default level (CMF*256 + FLG divisible by 31).
constexpr uchar kZlibHeader[kZlibHeaderSize] = { 0x78, 0x9C };

void checkChunkSize(qsizetype rawSize)
{
    // Both libraries count in 32 bits; bands are a few megabytes.
    if (rawSize < 0 || rawSize > std::numeric_limits<quint32>::max() / 2)
        throw std::runtime_error("deflate chunk too large");
}

// The working memory ISA-L needs for a level: more hash for the higher ones.
size_t isalLevelBufferSize(int level)
{
    switch (level) {
    case 0:
        return ISAL_DEF_LVL0_DEFAULT;
    case 1:
        return ISAL_DEF_LVL1_DEFAULT;
    case 2:
        return ISAL_DEF_LVL2_DEFAULT;
    case 3:
        return ISAL_DEF_LVL3_DEFAULT;
    default:
        throw std::invalid_argument("ISA-L has levels 0 to 3");
    }
}

qsizetype isalChunk(const uchar *raw, qsizetype rawSize, int level, bool last, uchar *out)
{
    const size_t levelBufferSize = isalLevelBufferSize(level);
    std::unique_ptr<uchar[]> levelBuffer(levelBufferSize ? new uchar[levelBufferSize] : nullptr);
    // Set up whole: ISA-L 2.30's stateless set-up leaves some fields (the window size
    // among them) as it finds them.
    isal_zstream stream {};
    isal_deflate_stateless_init(&stream);
    stream.level = quint32(level);
    stream.level_buf = levelBuffer.get();
    stream.level_buf_size = quint32(levelBufferSize);
    stream.next_in = const_cast<uint8_t *>(raw);
    stream.avail_in = quint32(rawSize);
    stream.next_out = out;
    stream.avail_out = quint32(deflateChunkBound(rawSize));
    stream.end_of_stream = last ? 1 : 0;
    // A stateless full flush ends byte-aligned, after an empty stored block.
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    if (isal_deflate_stateless(&stream) != COMP_OK)
        throw std::runtime_error("ISA-L deflate failed");
    return qsizetype(stream.total_out);
}

qsizetype zlibChunk(const uchar *raw, qsizetype rawSize, int level, bool last, uchar *out)
{
    if (level < 1 || level > 9)
        throw std::invalid_argument("zlib has levels 1 to 9");
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    stream.next_in = const_cast<Bytef *>(raw);
    stream.avail_in = uInt(rawSize);
    stream.next_out = out;
    stream.avail_out = uInt(deflateChunkBound(rawSize));
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    const auto size = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (!complete)
        throw std::runtime_error("zlib deflate failed");
    return size;
}
struct CompressorDeleter {
    void operator()(libdeflate_compressor *compressor) const { libdeflate_free_compressor(compressor); }
};

// The bytes an empty stored block adds after the stream's last bit: up to one byte for
// its 3-bit header and the padding, then LEN and NLEN.
constexpr qsizetype kSyncFlushBytes = 5;

// The bits inflate has taken in but not used yet.
int unreadBits(const z_stream &stream) { return stream.data_type & 63; }

// Turns a raw deflate stream that ends with a final block into one that can be followed
// by another chunk: the final block's BFINAL bit is cleared, and an empty stored block
// ends the stream on a byte boundary, as a sync flush does. zlib's inflate, stopping at
// every block boundary, tells where the last block starts and where the stream ends.
// Returns the new size; `data` must have room for kSyncFlushBytes more bytes.
qsizetype endWithSyncFlush(uchar *data, qsizetype size)
{
    z_stream stream {};
    if (inflateInit2(&stream, -kWindowBits) != Z_OK)
        throw std::bad_alloc();
    std::vector<uchar> sink(size_t(1) << 16);
    stream.next_in = data;
    stream.avail_in = uInt(size);
    qint64 lastBlockBit = 0;
    qint64 endBit = -1;
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = sink.data();
        stream.avail_out = uInt(sink.size());
        result = inflate(&stream, Z_BLOCK);
        // Stopped at the end of a block: the next block's header follows, or after the
        // final block, the padding (which the next call discards).
        if (result == Z_OK && (stream.data_type & 128)) {
            const qint64 bit = qint64(stream.total_in) * 8 - unreadBits(stream);
            if (stream.data_type & 64)
                endBit = bit;
            else
                lastBlockBit = bit;
        }
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || endBit < 0 || (endBit + 7) / 8 != size)
        throw std::runtime_error("libdeflate wrote a stream zlib cannot read back");

    data[lastBlockBit / 8] &= uchar(~(1u << (lastBlockBit % 8)));
    const int usedBits = int(endBit % 8);
    if (usedBits != 0)
        data[size - 1] &= uchar((1u << usedBits) - 1); // zero padding, whatever was there
    // The stored block's header (three zero bits) fits in the padding when it has room.
    if (usedBits == 0 || usedBits > 5)
        data[size++] = 0;
    const uchar lengths[4] = { 0x00, 0x00, 0xFF, 0xFF };
    std::memcpy(data + size, lengths, sizeof(lengths));
    return size + qsizetype(sizeof(lengths));
}

qsizetype libdeflateChunk(const uchar *raw, qsizetype rawSize, int level, bool last, uchar *out)
{
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::invalid_argument("libdeflate has levels 1 to 12");
    const auto size = qsizetype(libdeflate_deflate_compress(
        compressor.get(), raw, size_t(rawSize), out, size_t(deflateChunkBound(rawSize) - kSyncFlushBytes)));
    if (size == 0)
        throw std::runtime_error("libdeflate failed");
    return last ? size : endWithSyncFlush(out, size);
}
} // namespace

qsizetype deflateChunkBound(qsizetype rawSize)
{
    // zlib's bound for any level and memory level, which also covers ISA-L's and
    // libdeflate's, plus room for the header and the ending of a sync flush.
    return rawSize + (rawSize + 7) / 8 + (rawSize + 63) / 64 + 64;
}

DeflateChunk deflateChunk(const uchar *raw, qsizetype rawSize, const DeflateMethod &method, bool last, uchar *out)
{
    checkChunkSize(rawSize);
    DeflateChunk chunk { out, 0, rawSize };
    switch (method.library) {
    case DeflateMethod::Library::IsaL:
        chunk.size = isalChunk(raw, rawSize, method.level, last, out);
        break;
    case DeflateMethod::Library::Zlib:
        chunk.size = zlibChunk(raw, rawSize, method.level, last, out);
        break;
    case DeflateMethod::Library::Libdeflate:
        chunk.size = libdeflateChunk(raw, rawSize, method.level, last, out);
        break;
    }
    chunk.adler32 = libdeflate_adler32(1, raw, size_t(rawSize));
    return chunk;
}

qsizetype joinZlibStream(const std::vector<DeflateChunk> &chunks, uchar *out)
{
    std::memcpy(out, kZlibHeader, sizeof(kZlibHeader));
    uchar *end = out + sizeof(kZlibHeader);
    uLong adler = 1;
    for (const DeflateChunk &chunk : chunks) {
        std::memmove(end, chunk.data, size_t(chunk.size));
        end += chunk.size;
        adler = adler32_combine64(adler, chunk.adler32, chunk.rawSize);
    }
    end[0] = uchar(adler >> 24);
    end[1] = uchar(adler >> 16);
    end[2] = uchar(adler >> 8);
    end[3] = uchar(adler);
    return end + kZlibTrailerSize - out;
}
