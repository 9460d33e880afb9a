// SPDX-License-Identifier: MIT
#include "background_work.h"

#include <QThread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Nice 10 weighs about a tenth of the window's threads when both want the CPU: frames
// come first, and an otherwise idle machine still gives the workers every core.
constexpr int kBackgroundNice = 10;
// Buffers from this size up (a 512 x 512 raster) go straight to the kernel.
constexpr int kDirectMappingBytes = 1 << 20;
} // namespace

void lowerCurrentThreadForBackgroundWork()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#ifdef __linux__
    // Linux applies nice values per thread; Qt's thread priorities do not reach the
    // default scheduling policy there.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kBackgroundNice);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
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
