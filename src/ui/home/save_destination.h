// SPDX-License-Identifier: MIT
#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <optional>

// Where one save's results go, known only once the user has picked a folder; the photos
// are stamped meanwhile, and each worker with a result waits here for the choice. The
// GUI thread chooses or abandons; workers wait.
class SaveDestination {
public:
    // The results go to `folder`; no folder for the photo album.
    void choose(const std::optional<QString> &folder);
    // The results are no longer wanted (the user closed the chooser, or the screen went).
    void abandon();

    bool abandoned() const;
    // Waits until the choice is made: the folder chosen (none for the album), or nothing
    // once abandoned.
    std::optional<std::optional<QString>> wait() const;

private:
    enum class State { Waiting, Chosen, Abandoned };
    mutable QMutex m_lock;
    mutable QWaitCondition m_decided;
    State m_state = State::Waiting;
    std::optional<QString> m_folder;
};
