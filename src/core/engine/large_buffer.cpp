// SPDX-License-Identifier: MIT
#include "core/engine/large_buffer.h"

#include "core/constants/byte_sizes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
// The huge page size of x86-64 and of most ARM64 kernels.
constexpr qsizetype kHugePage = 2 * kMebibyte;
} // namespace

void LargeBufferDeleter::operator()(uchar *data) const noexcept { std::free(data); }

LargeBuffer allocateLargeBuffer(qsizetype size)
{
    if (size < 0)
        throw std::bad_alloc();
    // Smaller buffers keep malloc's own placement: a huge page for them would be mostly
    // empty memory.
    if (size < kHugePage) {
        auto *data = static_cast<uchar *>(std::malloc(size_t(std::max<qsizetype>(size, 1))));
        if (!data)
            throw std::bad_alloc();
        return LargeBuffer(data);
    }
    const qsizetype rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    auto *data = static_cast<uchar *>(std::aligned_alloc(size_t(kHugePage), size_t(rounded)));
    if (!data)
        throw std::bad_alloc();
    preferHugePages(data, size);
    return LargeBuffer(data);
}

void preferHugePages(void *data, qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (size < kHugePage) // no whole huge page inside
        return;
    auto *const begin = static_cast<uchar *>(data);
    const auto misalignment
        = [](const uchar *at) { return qsizetype(reinterpret_cast<std::uintptr_t>(at) % kHugePage); };
    uchar *const first = misalignment(begin) == 0 ? begin : begin + (kHugePage - misalignment(begin));
    uchar *const end = begin + size - misalignment(begin + size);
    // Only advice: where the kernel has no transparent huge pages, it answers EINVAL and
    // the memory stays in ordinary pages.
    if (end > first)
        madvise(first, size_t(end - first), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}
