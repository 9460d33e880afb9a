// SPDX-License-Identifier: MIT
#include "engine/memory/memory_budget.h"

#include "base/constants/byte_sizes.h"
#include "engine/watermark_error.h"

#include <QFile>
#include <QList>

#include <cstdlib>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {
// Without a figure from the system, assume a small machine.
constexpr qint64 kFallbackPhysicalMemory = qint64(2) * 1024 * 1024 * 1024;

// Below this a budget refuses ordinary phone photos (12 megapixels need about 200 MB
// from decoding to encoding); a limit that tight fails them anyway, with the right words.
constexpr qint64 kMinimumBudget = qint64(64) * 1024 * 1024;

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kFallbackPhysicalMemory;
    return qint64(pages) * pageSize;
}

qint64 softLimit(int resource)
{
    struct rlimit limit { };
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return qint64(qMin<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<qint64>::max())));
}

QByteArray readSmallFile(const QString &path, qint64 maxBytes = 4096)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(maxBytes);
}

// A byte count as a cgroup file writes it; 0 for "max", the v1 "unlimited" figure (a page
// short of 2^63) and anything unreadable.
qint64 cgroupNumber(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value <= 0 || value >= (qint64(1) << 62))
        return 0;
    return value;
}

qint64 cgroupFileNumber(const QString &path) { return cgroupNumber(readSmallFile(path)); }

// The file cache a cgroup holds, from its memory.stat: the kernel drops it (writing back
// what is dirty) before it refuses the group memory, so a group whose files were read a
// lot is not full. v1 names the figures of the whole subtree "total_".
qint64 reclaimableFileCache(const QString &statPath, bool unified)
{
    const QByteArrayList names = unified ? QByteArrayList { "inactive_file", "active_file" }
                                         : QByteArrayList { "total_inactive_file", "total_active_file" };
    // A few dozen lines today; room for the kernel to add many more.
    constexpr qint64 kStatFileBytes = 64 * kKibibyte;
    qint64 cache = 0;
    for (const QByteArray &line : readSmallFile(statPath, kStatFileBytes).split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && names.contains(line.left(space)))
            cache += cgroupNumber(line.mid(space + 1));
    }
    return cache;
}

// What a cgroup leaves for more memory: its limit less what it holds that cannot be
// reclaimed.
qint64 cgroupLeft(qint64 limit, qint64 inUse, qint64 reclaimable)
{
    return limit - qMax<qint64>(0, inUse - reclaimable);
}

// The address space this process maps now: the first figure of statm, in pages.
qint64 mappedBytes(const QString &procRoot)
{
    const QList<QByteArray> fields = readSmallFile(procRoot + QStringLiteral("/self/statm")).split(' ');
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return fields.isEmpty() || pageSize <= 0 ? 0 : fields.constFirst().toLongLong() * pageSize;
}

// Our cgroup's memory limit and use, the tightest limit on the way up to the root
// winning: a parent's limit (a systemd slice, a container) binds its children.
void readCgroup(const QString &procRoot, const QString &cgroupRoot, MemoryLimits &limits)
{
    const QList<QByteArray> lines = readSmallFile(procRoot + QStringLiteral("/self/cgroup")).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const bool unified = fields.at(0) == "0" && fields.at(1).isEmpty();
        const bool v1Memory = fields.at(1).split(',').contains("memory");
        if (!unified && !v1Memory)
            continue;
        const QString mount = unified ? (QFile::exists(cgroupRoot + QStringLiteral("/cgroup.controllers"))
                                      ? cgroupRoot
                                      : cgroupRoot + QStringLiteral("/unified"))
                                      : cgroupRoot + QStringLiteral("/memory");
        const QString limitFile = unified ? QStringLiteral("/memory.max") : QStringLiteral("/memory.limit_in_bytes");
        const QString usageFile
            = unified ? QStringLiteral("/memory.current") : QStringLiteral("/memory.usage_in_bytes");
        QString path = QString::fromUtf8(fields.mid(2).join(':')).trimmed();
        for (;;) {
            const QString directory = mount + (path == QLatin1String("/") ? QString() : path);
            const qint64 limit = cgroupFileNumber(directory + limitFile);
            if (limit > 0) {
                const qint64 inUse = cgroupFileNumber(directory + usageFile);
                const qint64 reclaimable = reclaimableFileCache(directory + QStringLiteral("/memory.stat"), unified);
                if (limits.cgroup == 0
                    || cgroupLeft(limit, inUse, reclaimable)
                        < cgroupLeft(limits.cgroup, limits.cgroupInUse, limits.cgroupReclaimable)) {
                    limits.cgroup = limit;
                    limits.cgroupInUse = inUse;
                    limits.cgroupReclaimable = reclaimable;
                }
            }
            if (path.isEmpty() || path == QLatin1String("/"))
                break;
            path.truncate(qMax(0, int(path.lastIndexOf(QLatin1Char('/')))));
        }
    }
}

QString megabytesRoundedUp(qint64 bytes) { return QString::number((bytes + kMebibyte - 1) / kMebibyte); }
} // namespace

MemoryLimits readMemoryLimits(const QString &procRoot, const QString &cgroupRoot)
{
    MemoryLimits limits;
    limits.physical = physicalMemory();
    limits.addressSpace = softLimit(RLIMIT_AS);
    limits.data = softLimit(RLIMIT_DATA);
    limits.inUse = mappedBytes(procRoot);
    readCgroup(procRoot, cgroupRoot, limits);
    return limits;
}

qint64 memoryBudgetFor(const MemoryLimits &limits)
{
    qint64 left = limits.physical > 0 ? limits.physical : kFallbackPhysicalMemory;
    for (const qint64 limit : { limits.addressSpace, limits.data }) {
        if (limit > 0)
            left = qMin(left, limit - limits.inUse);
    }
    if (limits.cgroup > 0)
        left = qMin(left, cgroupLeft(limits.cgroup, limits.cgroupInUse, limits.cgroupReclaimable));
    return qMax(left / 2, kMinimumBudget);
}

QString notEnoughMemoryMessage(qint64 bytesNeeded)
{
    return QStringLiteral("Not enough memory for this photo (%1 MB needed)").arg(megabytesRoundedUp(bytesNeeded));
}

bool canAllocate(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    if (quint64(bytes) > std::numeric_limits<size_t>::max())
        return false;
    void *memory = std::malloc(size_t(bytes));
    std::free(memory);
    return memory != nullptr;
}

MemoryReservation::~MemoryReservation() { release(); }

MemoryReservation::MemoryReservation(MemoryReservation &&other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

MemoryReservation &MemoryReservation::operator=(MemoryReservation &&other) noexcept
{
    if (this != &other) {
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
    m_budget = nullptr;
    m_bytes = 0;
}

MemoryBudget::MemoryBudget(qint64 capacity)
    : m_capacity(capacity)
{
}

MemoryBudget &MemoryBudget::global()
{
    static MemoryBudget budget(memoryBudgetFor(readMemoryLimits()));
    return budget;
}

MemoryReservation MemoryBudget::reserve(qint64 bytes, const QString &what)
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [&] { return bytes > m_capacity || m_reserved + bytes <= m_capacity; });
    if (bytes > m_capacity) {
        throw WatermarkError(notEnoughMemoryMessage(bytes)
            + QStringLiteral(": %1 needs about %2 MB of memory; at most %3 MB are set aside for images here")
                  .arg(what, megabytesRoundedUp(bytes), megabytesRoundedUp(m_capacity)));
    }
    m_reserved += bytes;
    return MemoryReservation(this, bytes);
}

std::optional<MemoryReservation> MemoryBudget::tryReserve(qint64 bytes)
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [&] { return bytes > m_capacity || m_reserved + bytes <= m_capacity; });
    if (bytes > m_capacity)
        return std::nullopt;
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
    return m_capacity - m_reserved;
}

void MemoryBudget::setCapacity(qint64 capacity)
{
    {
        std::lock_guard lock(m_mutex);
        m_capacity = capacity;
    }
    m_released.notify_all();
}

void MemoryBudget::giveBack(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_reserved -= bytes;
    }
    m_released.notify_all();
}
