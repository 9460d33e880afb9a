// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

class MemoryBudget;

// What bounds the memory this process may use, in bytes; 0 where nothing is known or set.
struct MemoryLimits {
    qint64 physical = 0; // the machine's memory
    qint64 addressSpace = 0; // RLIMIT_AS (ulimit -v)
    qint64 data = 0; // RLIMIT_DATA (ulimit -d)
    qint64 inUse = 0; // address space this process maps already, counted against both rlimits
    qint64 cgroup = 0; // the tightest memory.max (v2) or memory.limit_in_bytes (v1) above us
    qint64 cgroupInUse = 0; // what that cgroup holds already
    // Of that, the file cache the kernel reclaims when the cgroup reaches its limit
    // (memory.stat's inactive_file and active_file): memory the cgroup still has to give.
    qint64 cgroupReclaimable = 0;
};

// The limits in force for this process. `procRoot` and `cgroupRoot` are "/proc" and
// "/sys/fs/cgroup" but for tests.
MemoryLimits readMemoryLimits(
    const QString &procRoot = QStringLiteral("/proc"), const QString &cgroupRoot = QStringLiteral("/sys/fs/cgroup"));

// The budget for images under `limits`: half of what is left under the tightest of them
// (under a cgroup's limit, its reclaimable file cache counting as left),
// the other half being headroom for the system, the window, fonts, the libraries' own
// allocations and the results being held. Never below a floor that still lets a phone
// photo be handled, so that an unknown or odd figure does not refuse everything.
qint64 memoryBudgetFor(const MemoryLimits &limits);

// The words for an allocation that failed or would not fit: "Not enough memory for this
// photo (N MB needed)".
QString notEnoughMemoryMessage(qint64 bytesNeeded);

// Whether `bytes` can be allocated at this moment (then given back at once): tells a
// decoder or encoder that failed for want of memory from one that failed on its data.
bool canAllocate(qint64 bytes);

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

    // The process-wide budget: memoryBudgetFor(readMemoryLimits()), read once.
    static MemoryBudget &global();

    // Blocks until `bytes` are free. Throws WatermarkError ("Not enough memory for this
    // photo (N MB needed)", naming `what`) when `bytes` exceed the whole capacity.
    MemoryReservation reserve(qint64 bytes, const QString &what);

    qint64 capacity() const;
    qint64 available() const;
    // For tests and for machines whose limits are known better than from their memory.
    void setCapacity(qint64 capacity);

    // Blocks until `bytes` are free, or returns an empty reservation at once when they
    // exceed the whole capacity; for callers that report the failure themselves.
    std::optional<MemoryReservation> tryReserve(qint64 bytes);

private:
    friend class MemoryReservation;
    void giveBack(qint64 bytes);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    qint64 m_capacity;
    qint64 m_reserved = 0;
};
