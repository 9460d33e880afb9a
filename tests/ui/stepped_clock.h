// SPDX-License-Identifier: MIT
#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

// Time for every animation of the process, moved only by the test, so that a frame partway
// through a transition can be looked at however busy the machine is. Installed, it stops
// all animations until stepped; uninstall it before the test waits on real time again.
class SteppedClock final : public QAnimationDriver {
public:
    void step(int milliseconds)
    {
        m_elapsed += milliseconds;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

    // Plays what has started to its end, a second at once: a popup that a tap wrongly
    // began to close has closed afterwards, with no wait on the wall clock.
    void playThrough()
    {
        step(1000);
        QCoreApplication::processEvents();
    }

private:
    qint64 m_elapsed = 0;
};
