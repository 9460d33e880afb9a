// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// One zlib stream made of chunks compressed independently (on different threads) and
// joined afterwards: every chunk but the last ends on a byte boundary with a sync flush,
// so the next one can follow it directly, and the stream's Adler-32 is combined from the
// chunks' own. A chunk starts without history, which costs a few bytes per chunk.

enum class DeflateEffort {
    Fast, // ISA-L level 1: as small as any level on noisy photos, several times faster
    Thorough, // zlib level 7: a third smaller than Fast on smooth, unfiltered rows
};

struct DeflateChunk {
    std::unique_ptr<uchar[]> data;
    qsizetype size = 0; // compressed bytes in data
    qsizetype rawSize = 0;
    quint32 adler32 = 1; // of the raw bytes
};

// Compresses `rawSize` bytes; `last` ends the stream there. Throws std::bad_alloc when
// memory runs out and std::runtime_error when the compressor fails.
DeflateChunk deflateChunk(const uchar *raw, qsizetype rawSize, DeflateEffort effort, bool last);

// The size of the joined stream: zlib header, the chunks, Adler-32.
qsizetype zlibStreamSize(const std::vector<DeflateChunk> &chunks);
// Writes the joined stream, zlibStreamSize() bytes, to `out`.
void writeZlibStream(const std::vector<DeflateChunk> &chunks, uchar *out);
