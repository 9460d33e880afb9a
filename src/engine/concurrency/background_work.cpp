// SPDX-License-Identifier: MIT
#include "engine/concurrency/background_work.h"

#include <QCoreApplication>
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
    // Its threads end with the application object, as those of Qt's global pool do: a
    // thread that drew text keeps font caches that are freed only when it ends while the
    // application still exists.
    static const bool endsWithTheApplication = [] {
        qAddPostRoutine([] { workPool().waitForDone(); });
        return true;
    }();
    Q_UNUSED(endsWithTheApplication);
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
