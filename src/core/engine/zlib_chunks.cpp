// SPDX-License-Identifier: MIT
#include "core/engine/zlib_chunks.h"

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
constexpr uchar kZlibHeader[2] = { 0x78, 0x9C };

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

DeflateChunk isalChunk(const uchar *raw, qsizetype rawSize, int level, bool last)
{
    const size_t levelBufferSize = isalLevelBufferSize(level);
    // Incompressible input becomes stored blocks of at most 64 KiB with 5 bytes each.
    const qsizetype bound = rawSize + (rawSize / 65535 + 1) * 5 + 1024;
    DeflateChunk chunk { allocateLargeBuffer(bound), 0, rawSize };
    std::unique_ptr<uchar[]> levelBuffer(levelBufferSize ? new uchar[levelBufferSize] : nullptr);
    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = quint32(level);
    stream.level_buf = levelBuffer.get();
    stream.level_buf_size = quint32(levelBufferSize);
    stream.next_in = const_cast<uint8_t *>(raw);
    stream.avail_in = quint32(rawSize);
    stream.next_out = chunk.data.get();
    stream.avail_out = quint32(bound);
    stream.end_of_stream = last ? 1 : 0;
    // A stateless full flush ends byte-aligned, after an empty stored block.
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    if (isal_deflate_stateless(&stream) != COMP_OK)
        throw std::runtime_error("ISA-L deflate failed");
    chunk.size = qsizetype(stream.total_out);
    return chunk;
}

DeflateChunk zlibChunk(const uchar *raw, qsizetype rawSize, int level, bool last)
{
    if (level < 1 || level > 9)
        throw std::invalid_argument("zlib has levels 1 to 9");
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The bound covers one finished stream; a sync flush adds an empty stored block.
    const auto bound = qsizetype(deflateBound(&stream, uLong(rawSize))) + 16;
    DeflateChunk chunk { allocateLargeBuffer(bound), 0, rawSize };
    stream.next_in = const_cast<Bytef *>(raw);
    stream.avail_in = uInt(rawSize);
    stream.next_out = chunk.data.get();
    stream.avail_out = uInt(bound);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    chunk.size = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (!complete)
        throw std::runtime_error("zlib deflate failed");
    return chunk;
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
// `chunk.data` must have room for kSyncFlushBytes more bytes.
void endWithSyncFlush(DeflateChunk &chunk)
{
    z_stream stream {};
    if (inflateInit2(&stream, -kWindowBits) != Z_OK)
        throw std::bad_alloc();
    std::vector<uchar> sink(size_t(1) << 16);
    stream.next_in = chunk.data.get();
    stream.avail_in = uInt(chunk.size);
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
    if (result != Z_STREAM_END || endBit < 0 || (endBit + 7) / 8 != chunk.size)
        throw std::runtime_error("libdeflate wrote a stream zlib cannot read back");

    uchar *data = chunk.data.get();
    data[lastBlockBit / 8] &= uchar(~(1u << (lastBlockBit % 8)));
    const int usedBits = int(endBit % 8);
    if (usedBits != 0)
        data[chunk.size - 1] &= uchar((1u << usedBits) - 1); // zero padding, whatever was there
    // The stored block's header (three zero bits) fits in the padding when it has room.
    if (usedBits == 0 || usedBits > 5)
        data[chunk.size++] = 0;
    const uchar lengths[4] = { 0x00, 0x00, 0xFF, 0xFF };
    std::memcpy(data + chunk.size, lengths, sizeof(lengths));
    chunk.size += qsizetype(sizeof(lengths));
}

DeflateChunk libdeflateChunk(const uchar *raw, qsizetype rawSize, int level, bool last)
{
    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::invalid_argument("libdeflate has levels 1 to 12");
    const auto bound = qsizetype(libdeflate_deflate_compress_bound(compressor.get(), size_t(rawSize)));
    DeflateChunk chunk { allocateLargeBuffer(bound + kSyncFlushBytes), 0, rawSize };
    chunk.size = qsizetype(
        libdeflate_deflate_compress(compressor.get(), raw, size_t(rawSize), chunk.data.get(), size_t(bound)));
    if (chunk.size == 0)
        throw std::runtime_error("libdeflate failed");
    if (!last)
        endWithSyncFlush(chunk);
    return chunk;
}
} // namespace

DeflateChunk deflateChunk(const uchar *raw, qsizetype rawSize, const DeflateMethod &method, bool last)
{
    checkChunkSize(rawSize);
    DeflateChunk chunk;
    switch (method.library) {
    case DeflateMethod::Library::IsaL:
        chunk = isalChunk(raw, rawSize, method.level, last);
        break;
    case DeflateMethod::Library::Zlib:
        chunk = zlibChunk(raw, rawSize, method.level, last);
        break;
    case DeflateMethod::Library::Libdeflate:
        chunk = libdeflateChunk(raw, rawSize, method.level, last);
        break;
    }
    chunk.adler32 = libdeflate_adler32(1, raw, size_t(rawSize));
    return chunk;
}

qsizetype zlibStreamSize(const std::vector<DeflateChunk> &chunks)
{
    qsizetype size = sizeof(kZlibHeader) + 4;
    for (const DeflateChunk &chunk : chunks)
        size += chunk.size;
    return size;
}

void writeZlibStream(const std::vector<DeflateChunk> &chunks, uchar *out)
{
    std::memcpy(out, kZlibHeader, sizeof(kZlibHeader));
    out += sizeof(kZlibHeader);
    uLong adler = 1;
    for (const DeflateChunk &chunk : chunks) {
        std::memcpy(out, chunk.data.get(), size_t(chunk.size));
        out += chunk.size;
        adler = adler32_combine64(adler, chunk.adler32, chunk.rawSize);
    }
    out[0] = uchar(adler >> 24);
    out[1] = uchar(adler >> 16);
    out[2] = uchar(adler >> 8);
    out[3] = uchar(adler);
}
