// SPDX-License-Identifier: MIT
#include "engine/concurrency/background_work.h"
#include "engine/concurrency/idle_thread_work.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <stdexcept>
#include <vector>

class TestIdleThreadWork : public QObject {
    Q_OBJECT

private slots:
    void runsEveryItemOnce()
    {
        std::vector<std::atomic<int>> runs(1000);
        runOnIdleThreads(int(runs.size()), [&](int item) { runs[size_t(item)].fetch_add(1); });
        for (const std::atomic<int> &count : runs)
            QCOMPARE(count.load(), 1);
    }

    // Every pool thread runs a task that waits for items of its own while no thread is
    // free to help: each task must do its items itself instead of waiting for the pool.
    void completesWhenEveryPoolThreadWaitsOnItems()
    {
        QThreadPool *pool = &workPool();
        const int tasks = pool->maxThreadCount();
        QSemaphore started;
        std::atomic<int> items { 0 };
        QList<QFuture<void>> futures;
        for (int t = 0; t < tasks; ++t) {
            futures.append(QtConcurrent::run(pool, [&] {
                started.release();
                started.acquire(tasks); // every pool thread is now busy here
                started.release(tasks);
                runOnIdleThreads(50, [&](int) { items.fetch_add(1); });
            }));
        }
        for (QFuture<void> &future : futures)
            future.waitForFinished();
        QCOMPARE(items.load(), tasks * 50);
    }

    void rethrowsAnItemsException()
    {
        std::atomic<int> runs { 0 };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runOnIdleThreads(20, [&](int item) {
            runs.fetch_add(1);
            if (item == 13)
                throw std::runtime_error("item failed");
        }));
        QCOMPARE(runs.load(), 20);
    }
};

QTEST_MAIN(TestIdleThreadWork)
#include "tst_idle_thread_work.moc"
