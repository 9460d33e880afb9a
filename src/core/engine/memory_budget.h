// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>

class MemoryBudget;

// Memory taken from a MemoryBudget, given back when this is destroyed.
class MemoryReservation {
public:
    MemoryReservation() = default;
    ~MemoryReservation();
    MemoryReservation(MemoryReservation &&other) noexcept;
    MemoryReservation &operator=(MemoryReservation &&other) noexcept;
    MemoryReservation(const MemoryReservation &) = delete;
    MemoryReservation &operator=(const MemoryReservation &) = delete;

    qint64 bytes() const { return m_bytes; }

private:
    friend class MemoryBudget;
    MemoryReservation(MemoryBudget *budget, qint64 bytes)
        : m_budget(budget)
        , m_bytes(bytes)
    {
    }
    void release();

    MemoryBudget *m_budget = nullptr;
    qint64 m_bytes = 0;
};

// The memory that decoding and stamping may use at one time, shared by every thread.
// Work reserves its estimate from the sizes a file declares, before allocating anything,
// so the number of photos handled at once never multiplies the worst case: a request
// that does not fit now waits until earlier work gives memory back, and one that could
// never fit is refused. A reservation is held only while work runs, never while waiting
// for other work, so waiting cannot deadlock.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 capacity);

    // The process-wide budget: half of the machine's physical memory, leaving the rest
    // to the system, the window and the results being held.
    static MemoryBudget &global();

    // Blocks until `bytes` are free. Throws WatermarkError naming `what` when `bytes`
    // exceed the whole capacity.
    MemoryReservation reserve(qint64 bytes, const QString &what);

    qint64 capacity() const;
    qint64 available() const;
    // For tests and for machines whose limits are known better than from their memory.
    void setCapacity(qint64 capacity);

private:
    friend class MemoryReservation;
    void giveBack(qint64 bytes);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    qint64 m_capacity;
    qint64 m_reserved = 0;
};
