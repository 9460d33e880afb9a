// SPDX-License-Identifier: MIT
#include "core/engine/memory_budget.h"
#include "core/engine/watermark_error.h"

#include <QTest>
#include <QtConcurrent>

#include <atomic>

// Each test takes reservations from a budget of 100 and reads available() to see what is held. A
// reservation gives its share back when it is destroyed, so the scopes and resets below set the
// order of events.
class TestMemoryBudget : public QObject {
    Q_OBJECT

private slots:
    // A request that does not fit waits for memory given back, then proceeds.
    void aRequestThatDoesNotFitWaitsForMemoryGivenBack()
    {
        MemoryBudget budget(100);
        // The optional lets the test end this reservation midway, with reset(), instead of at the
        // end of the scope.
        auto first = std::make_optional(budget.reserve(60, QStringLiteral("first")));
        std::atomic<bool> secondReserved = false;
        QFuture<void> second = QtConcurrent::run([&] {
            const MemoryReservation reservation = budget.reserve(60, QStringLiteral("second"));
            secondReserved = true;
        });
        // Gives the other thread time to reach reserve(), where 60 does not fit into the remaining
        // 40.
        QTest::qWait(50);
        QVERIFY(!secondReserved);
        QCOMPARE(budget.available(), 40);
        first.reset();
        second.waitForFinished();
        QVERIFY(secondReserved);
        QCOMPARE(budget.available(), 100);
    }

    void aRequestAboveTheCapacityIsRefusedAtOnce()
    {
        MemoryBudget budget(100);
        const MemoryReservation held = budget.reserve(90, QStringLiteral("held"));
        // No release could ever make room for 101 out of 100, so waiting would never end. The 10
        // still available shows that the refused request took nothing.
        QVERIFY_THROWS_EXCEPTION(WatermarkError, budget.reserve(101, QStringLiteral("huge")));
        QCOMPARE(budget.available(), 10);
    }

    // Moving a reservation moves the duty to give it back; it is never given back twice.
    void aMovedReservationIsGivenBackOnce()
    {
        MemoryBudget budget(100);
        {
            MemoryReservation outer;
            {
                MemoryReservation inner = budget.reserve(30, QStringLiteral("inner"));
                outer = std::move(inner);
            }
            QCOMPARE(budget.available(), 70);
            // The new 20 is reserved while the old 30 is still held (50 free), then the assignment
            // gives the 30 back, which makes 80.
            outer = budget.reserve(20, QStringLiteral("replacement"));
            QCOMPARE(budget.available(), 80);
        }
        QCOMPARE(budget.available(), 100);
    }
};

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memory_budget.moc"
