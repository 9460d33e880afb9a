// SPDX-License-Identifier: MIT
#include "core/engine/memory_budget.h"

#include "core/constants/byte_sizes.h"
#include "core/engine/watermark_error.h"

#include <unistd.h>
#include <utility>

namespace {
// Without a figure from the system, assume a small machine.
constexpr qint64 kFallbackPhysicalMemory = qint64(2) * 1024 * 1024 * 1024;

qint64 physicalMemory()
{
    // sysconf answers -1 for a figure it cannot give, so anything not positive leads to the
    // fallback.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kFallbackPhysicalMemory;
    return qint64(pages) * pageSize;
}

// Rounds up, so one byte over 3 MB is reported as 4.
QString megabytes(qint64 bytes) { return QString::number((bytes + kMebibyte - 1) / kMebibyte); }
} // namespace

MemoryReservation::~MemoryReservation() { release(); }

MemoryReservation::MemoryReservation(MemoryReservation &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

MemoryReservation &MemoryReservation::operator=(MemoryReservation &&other) noexcept
{
    if (this != &other) {
        // The old bytes go back first; overwriting the members would leave them counted as
        // reserved for good.
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void MemoryReservation::release()
{
    if (m_budget)
        m_budget->giveBack(m_bytes);
    // Cleared so that a second release, or the destructor after it, gives nothing back twice.
    m_budget = nullptr;
    m_bytes = 0;
}

MemoryBudget::MemoryBudget(qint64 capacity)
    : m_capacity(capacity)
{
}

MemoryBudget &MemoryBudget::global()
{
    static MemoryBudget budget(physicalMemory() / 2);
    return budget;
}

MemoryReservation MemoryBudget::reserve(qint64 bytes, const QString &what)
{
    std::unique_lock lock(m_mutex);
    // An oversized request also ends the wait, so it reaches the throw below instead of blocking
    // forever. With capacity 100 and 70 reserved, 40 waits until at most 60 are reserved, while
    // 120 throws at once.
    m_released.wait(lock, [&] { return bytes > m_capacity || m_reserved + bytes <= m_capacity; });
    if (bytes > m_capacity) {
        throw WatermarkError(
            QStringLiteral("%1 needs about %2 MB of memory; at most %3 MB are set aside for images on this machine")
                .arg(what, megabytes(bytes), megabytes(m_capacity)));
    }
    m_reserved += bytes;
    return MemoryReservation(this, bytes);
}

qint64 MemoryBudget::capacity() const
{
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

qint64 MemoryBudget::available() const
{
    std::lock_guard lock(m_mutex);
    // Negative while reservations exceed a capacity that setCapacity has lowered.
    return m_capacity - m_reserved;
}

void MemoryBudget::setCapacity(qint64 capacity)
{
    {
        std::lock_guard lock(m_mutex);
        m_capacity = capacity;
    }
    // Waiters recheck against the new capacity: some may now fit, others may now have to be
    // refused.
    m_released.notify_all();
}

void MemoryBudget::giveBack(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_reserved -= bytes;
    }
    // Wakes every waiter, since their sizes differ and a single one woken might still not fit.
    m_released.notify_all();
}
