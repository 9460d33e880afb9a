// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <memory>

// Memory for the engine's big buffers: rows of a photo, compressed chunks, the encoded
// file. Buffers of a few megabytes or more are aligned to, and on Linux backed by,
// transparent huge pages where the system offers them, so that tens of megabytes cost a
// few dozen page faults instead of thousands (bench/README.md).
// The huge page size of x86-64 and of most ARM64 kernels.
inline constexpr qsizetype kHugePageSize = qsizetype(2) * 1024 * 1024;

struct LargeBufferDeleter {
    void operator()(uchar *data) const noexcept;
};
using LargeBuffer = std::unique_ptr<uchar[], LargeBufferDeleter>;

// `size` bytes, not initialised. Throws std::bad_alloc when memory runs out.
LargeBuffer allocateLargeBuffer(qsizetype size);

// Asks for huge pages behind memory allocated elsewhere (a QImage's or QByteArray's), for
// the whole huge pages inside [data, data + size). Call before the memory is first written:
// pages already in place stay as they are. Nothing happens where there are no huge pages.
void preferHugePages(void *data, qsizetype size);

// How far `at` is past the last huge page boundary.
qsizetype hugePageMisalignment(const void *at);
