// SPDX-License-Identifier: MIT
#include "background_work.h"

#include <QCoreApplication>
#include <QGlobalStatic>
#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Buffers from this size up (a 512 x 512 raster) go straight to the kernel.
constexpr int kDirectMappingBytes = 1 << 20;

// A global static tells whether static destruction has already ended the pool, which
// happens first when the application object is itself a static built before the pool.
Q_GLOBAL_STATIC(QThreadPool, s_workPool)

// The pool's threads end with the application object, as those of Qt's global pool do: a
// thread that drew text keeps font caches that are freed only when it ends while the
// application still exists.
void endWorkPoolThreads()
{
    if (!s_workPool.isDestroyed())
        s_workPool->waitForDone();
}
} // namespace

QThreadPool &workPool()
{
    static const bool endsWithTheApplication = [] {
        qAddPostRoutine(endWorkPoolThreads);
        return true;
    }();
    Q_UNUSED(endsWithTheApplication);
    return *s_workPool;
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
