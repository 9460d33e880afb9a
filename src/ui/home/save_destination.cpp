// SPDX-License-Identifier: MIT
#include "ui/home/save_destination.h"

#include "engine/concurrency/background_work.h"

#include <QMutexLocker>

// Hands one decision from the GUI thread to the workers waiting for it. The state leaves Waiting
// once, under the lock, and the first call to choose or abandon wins; later ones change nothing.
// Every waiting worker is then woken.
void SaveDestination::choose(const std::optional<QString> &folder)
{
    const QMutexLocker lock(&m_lock);
    if (m_state != State::Waiting)
        return;
    m_folder = folder;
    m_state = State::Chosen;
    m_decided.wakeAll();
}

void SaveDestination::abandon()
{
    const QMutexLocker lock(&m_lock);
    if (m_state != State::Waiting)
        return;
    m_state = State::Abandoned;
    m_decided.wakeAll();
}

bool SaveDestination::abandoned() const
{
    const QMutexLocker lock(&m_lock);
    return m_state == State::Abandoned;
}

std::optional<std::optional<QString>> SaveDestination::wait() const
{
    // The workers waiting here hold their results; others keep stamping meanwhile.
    const AwayFromWorkPool away;
    QMutexLocker lock(&m_lock);
    // Waiting releases the lock so that a decision can be made. The loop checks the state again
    // because a wait can also end without one.
    while (m_state == State::Waiting)
        m_decided.wait(&m_lock);
    if (m_state == State::Abandoned)
        return std::nullopt;
    return m_folder;
}
