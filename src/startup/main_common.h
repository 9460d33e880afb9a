// SPDX-License-Identifier: MIT
#pragma once

#include "core/runtime/app_config.h"

#include <QQmlApplicationEngine>
#include <QStringList>

#include <memory>

// The start-up sequence, one step after the other; each step finishes before the next
// begins, and a step that throws ends start-up there.
class StartupSequence {
public:
    struct Options {
        Flavor flavor = Flavor::free;
        QString documentsDirectory; // empty: the user's documents folder
        bool loadRoot = true; // tests of the earlier steps skip the window
    };

    explicit StartupSequence(Options options);
    // Needs the application object (step 1) to exist already.
    void run();

    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    // The steps in the order they ran, for diagnostics and tests.
    const QStringList &completedSteps() const { return m_completedSteps; }

private:
    void step(const QString &name, const std::function<void()> &body);

    Options m_options;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QStringList m_completedSteps;
};

// main() of every flavour: creates the application, runs the start-up, then the event loop.
int runMainApp(int argc, char **argv, Flavor flavor);
