// SPDX-License-Identifier: MIT
#include "engine/batch/save_destination.h"

#include <QMutexLocker>

// Keeps one answer and at most one pending callback under a mutex. A choice counts only while none
// has been made, whereas abandoning also overrides a choice. Both then take the callback out and
// run it after unlocking, so it can query this object without deadlocking on the non-recursive
// mutex.
void SaveDestination::choose(const std::optional<QString> &folder)
{
    QMutexLocker lock(&m_lock);
    if (m_state != State::Waiting)
        return;
    m_folder = folder;
    m_state = State::Chosen;
    lock.unlock();
    decide();
}

void SaveDestination::abandon()
{
    QMutexLocker lock(&m_lock);
    if (m_state == State::Abandoned)
        return;
    m_state = State::Abandoned;
    lock.unlock();
    decide();
}

void SaveDestination::decide()
{
    QMutexLocker lock(&m_lock);
    // Emptied under the lock: when abandon() follows choose(), the second call finds null and the
    // callback does not run twice.
    const std::function<void()> then = std::exchange(m_then, nullptr);
    lock.unlock();
    if (then)
        then();
}

bool SaveDestination::decided() const
{
    const QMutexLocker lock(&m_lock);
    return m_state != State::Waiting;
}

bool SaveDestination::abandoned() const
{
    const QMutexLocker lock(&m_lock);
    return m_state == State::Abandoned;
}

std::optional<std::optional<QString>> SaveDestination::chosen() const
{
    const QMutexLocker lock(&m_lock);
    if (m_state != State::Chosen)
        return std::nullopt;
    return m_folder;
}

void SaveDestination::whenDecided(std::function<void()> then)
{
    QMutexLocker lock(&m_lock);
    if (m_state == State::Waiting) {
        m_then = std::move(then);
        return;
    }
    lock.unlock();
    then();
}
