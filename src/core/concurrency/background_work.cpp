// SPDX-License-Identifier: MIT
#include "background_work.h"

#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Buffers from this size up (a 512 x 512 raster) go straight to the kernel.
constexpr int kDirectMappingBytes = 1 << 20;
} // namespace

QThreadPool &workPool()
{
    static QThreadPool pool;
    return pool;
}

void configureAllocatorForLargeImages()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kDirectMappingBytes);
#endif
}

void returnFreedMemoryToTheSystem()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
