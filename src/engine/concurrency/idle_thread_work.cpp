// SPDX-License-Identifier: MIT
#include "engine/concurrency/idle_thread_work.h"

#include "engine/concurrency/background_work.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <exception>
#include <memory>

namespace {
// Outlives the call: a helper the pool starts late still reads `next`, finds nothing left
// and ends without touching the caller's data.
struct SharedWork {
    SharedWork(int count, const std::function<void(int)> &work)
        : count(count)
        , work(work)
    {
    }

    void drain()
    {
        // Each fetch_add claims one index: with count 3, the claims give 0, 1 and 2, and a thread
        // that gets 3 or more leaves.
        for (int item; (item = next.fetch_add(1)) < count;) {
            try {
                work(item);
            } catch (...) {
                const QMutexLocker lock(&mutex);
                if (!error)
                    error = std::current_exception();
            }
            // Failed items count too, or the caller would wait forever. Waking under the mutex
            // keeps the wake from falling between the caller's check of `finished` and its wait.
            if (finished.fetch_add(1) + 1 == count) {
                const QMutexLocker lock(&mutex);
                allFinished.wakeAll();
            }
        }
    }

    const int count;
    const std::function<void(int)> work;
    std::atomic<int> next { 0 };
    std::atomic<int> finished { 0 };
    QMutex mutex;
    QWaitCondition allFinished;
    std::exception_ptr error;
};
} // namespace

void runOnIdleThreads(int count, const std::function<void(int)> &work)
{
    if (count <= 0)
        return;
    auto shared = std::make_shared<SharedWork>(count, work);
    QThreadPool *pool = &workPool();
    // The caller drains as well, so count - 1 helpers are enough; the first refusal means no
    // thread is free, and asking stops.
    for (int helper = 1; helper < count; ++helper) {
        if (!pool->tryStart([shared] { shared->drain(); }))
            break;
    }
    shared->drain();

    QMutexLocker lock(&shared->mutex);
    // The caller's own drain() can return while helpers are still running items they claimed.
    while (shared->finished.load() < count)
        shared->allFinished.wait(&shared->mutex);
    if (shared->error)
        std::rethrow_exception(shared->error);
}
