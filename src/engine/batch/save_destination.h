// SPDX-License-Identifier: MIT
#pragma once

#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// Where one save's results go, known only once the user has picked a folder; the photos
// are stamped meanwhile, and their results are held until the choice. The GUI thread
// chooses or abandons; nobody waits for it: what is to happen then is handed in with
// whenDecided().
class SaveDestination {
public:
    // The results go to `folder`; no folder for the photo album.
    void choose(const std::optional<QString> &folder);
    // The results are no longer wanted (the user closed the chooser or cancelled the save,
    // or the screen went): also after a folder was chosen, the results not stored yet are not.
    void abandon();

    bool decided() const;
    bool abandoned() const;
    // The folder chosen (none for the album); nothing while undecided or once abandoned.
    std::optional<std::optional<QString>> chosen() const;
    // `then` runs once the choice is made or abandoned, on the thread that decides, or at
    // once on this one when it already is.
    void whenDecided(std::function<void()> then);

private:
    void decide();

    enum class State { Waiting, Chosen, Abandoned };
    mutable QMutex m_lock;
    State m_state = State::Waiting;
    std::optional<QString> m_folder;
    std::function<void()> m_then;
};
