// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <vector>

// One zlib stream made of chunks compressed independently (on different threads) and
// joined afterwards: every chunk but the last ends on a byte boundary with a sync flush,
// so the next one can follow it directly, and the stream's Adler-32 is combined from the
// chunks' own. A chunk starts without history, which costs a few bytes per chunk.

// A compressor and its level.
struct DeflateMethod {
    enum class Library {
        IsaL, // Intel ISA-L, levels 0 to 3
        Zlib, // zlib, levels 1 to 9
        // libdeflate, levels 1 to 12. Version 1.14 always ends with a final block, so a
        // chunk that is not the last is read back once to turn that block into an
        // ordinary one and end it with a sync flush.
        Libdeflate,
    };
    Library library = Library::IsaL;
    int level = 1;
    friend bool operator==(const DeflateMethod &, const DeflateMethod &) = default;
};

// Noisy rows: as small as any level of any library there, several times faster.
inline constexpr DeflateMethod kNoisyDeflate { DeflateMethod::Library::IsaL, 1 };
// Smooth rows, chosen from the measurements in bench/README.md: the fastest method whose
// file is no larger than the smallest default writer's (libdeflate 6 is 3 % larger).
inline constexpr DeflateMethod kSmoothDeflate { DeflateMethod::Library::Libdeflate, 7 };

// A compressed chunk inside the caller's buffer.
struct DeflateChunk {
    uchar *data = nullptr;
    qsizetype size = 0; // compressed bytes at data
    qsizetype rawSize = 0;
    quint32 adler32 = 1; // of the raw bytes
};

// The most bytes deflateChunk() writes for `rawSize` bytes, whatever the method.
qsizetype deflateChunkBound(qsizetype rawSize);

// Compresses `rawSize` bytes into `out`, which has room for deflateChunkBound(rawSize)
// bytes; `last` ends the stream there. Throws std::bad_alloc when memory runs out and
// std::runtime_error when the compressor fails.
DeflateChunk deflateChunk(const uchar *raw, qsizetype rawSize, const DeflateMethod &method, bool last, uchar *out);

// Bytes the joined stream adds around its chunks: the zlib header before them, the
// Adler-32 after.
inline constexpr qsizetype kZlibHeaderSize = 2;
inline constexpr qsizetype kZlibTrailerSize = 4;

// Joins the chunks, in order, into one zlib stream starting at `out`, and returns its size.
// The chunks may lie in the same buffer, each at or after the place it moves to: at
// `out + kZlibHeaderSize` or later for the first, after the previous one's bound for the
// others.
qsizetype joinZlibStream(const std::vector<DeflateChunk> &chunks, uchar *out);
