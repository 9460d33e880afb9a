// SPDX-License-Identifier: MIT
#pragma once

#include "base/constants/byte_sizes.h"

#include <QtGlobal>

#include <memory>

// The huge page size of x86-64 and of most ARM64 kernels.
inline constexpr qsizetype kHugePageSize = 2 * kMebibyte;

// Memory for the engine's big buffers: a decoded photo, rows of it. Buffers of a few
// megabytes or more are aligned to, and on Linux backed by, transparent huge pages where
// the system offers them, so that tens of megabytes cost a few dozen page faults instead
// of thousands (bench/README.md).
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

// `size` rounded up to whole huge pages.
qsizetype roundUpToHugePages(qsizetype size);
// The first huge page boundary at or after `at`, which must lie less than a huge page
// before the end of its buffer.
uchar *alignToHugePage(uchar *at);
