// SPDX-License-Identifier: MIT
#include "engine/memory/large_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

void LargeBufferDeleter::operator()(uchar *data) const noexcept { std::free(data); }

LargeBuffer allocateLargeBuffer(qsizetype size)
{
    if (size < 0)
        throw std::bad_alloc();
    // Smaller buffers keep malloc's own placement: a huge page for them would be mostly
    // empty memory.
    if (size < kHugePageSize) {
        auto *data = static_cast<uchar *>(std::malloc(size_t(std::max<qsizetype>(size, 1))));
        if (!data)
            throw std::bad_alloc();
        return LargeBuffer(data);
    }
    auto *data = static_cast<uchar *>(std::aligned_alloc(size_t(kHugePageSize), size_t(roundUpToHugePages(size))));
    if (!data)
        throw std::bad_alloc();
    preferHugePages(data, size);
    return LargeBuffer(data);
}

namespace {
qsizetype hugePageMisalignment(const uchar *at)
{
    return qsizetype(reinterpret_cast<std::uintptr_t>(at) % std::uintptr_t(kHugePageSize));
}
} // namespace

qsizetype roundUpToHugePages(qsizetype size) { return (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize; }

uchar *alignToHugePage(uchar *at)
{
    const qsizetype misalignment = hugePageMisalignment(at);
    return misalignment == 0 ? at : at + (kHugePageSize - misalignment);
}

void preferHugePages(void *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (size < kHugePageSize) // no whole huge page inside
        return;
    auto *const begin = static_cast<uchar *>(data);
    uchar *const first = alignToHugePage(begin);
    uchar *const end = begin + size - hugePageMisalignment(begin + size);
    // Only advice: where the kernel has no transparent huge pages, it answers EINVAL and
    // the memory stays in ordinary pages.
    if (end > first)
        madvise(first, size_t(end - first), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
