// SPDX-License-Identifier: MIT
#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

// Time for every animation of the process, moved only by the test, so that a frame partway
// through a transition can be looked at however busy the machine is. Between take() and
// release() animations stand still until stepped.
class SteppedClock final : public QAnimationDriver {
public:
    SteppedClock()
    {
        m_keepRunning.setStartValue(0);
        m_keepRunning.setEndValue(1);
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
    }
    ~SteppedClock() override { release(); }

    void take()
    {
        if (m_taken)
            return;
        m_taken = true;
        install();
        // The toolkit measures each frame against its last one, and that one was on the wall
        // clock; an animation kept running holds this clock started while a first, empty step
        // moves the last frame onto it, so that every later step moves animations by its own
        // length exactly.
        m_keepRunning.start();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        advance();
    }

    void release()
    {
        if (!m_taken)
            return;
        m_taken = false;
        m_keepRunning.stop();
        uninstall();
    }

    void step(int milliseconds)
    {
        // Animations started since the last step join on the next passes of the event loop
        // (one to queue them, one to start the timer that runs them).
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        m_elapsed += milliseconds;
        advance();
    }

    // Plays what has started to its end, a second at once: a popup that a tap wrongly
    // began to close has closed afterwards, with no wait on the wall clock.
    void playThrough()
    {
        step(1000);
        QCoreApplication::processEvents();
    }

    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
    bool m_taken = false;
    QVariantAnimation m_keepRunning;
};
