// SPDX-License-Identifier: MIT
#include "startup/quillmar_application.h"

#include "core/runtime/error_reporting.h"

#include <QSocketNotifier>

#include <exception>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Turns termination signals into an ordinary quit and catches exceptions that escape event
// handlers. The signal handler writes a byte to one end of this socket pair; a notifier on the
// other end wakes the event loop, which quits from normal code.
int g_signalPipe[2] = { -1, -1 };

void forwardSignal(int)
{
    // Only async-signal-safe work here: the event loop picks the byte up.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}
} // namespace
#endif

QuillmarApplication::QuillmarApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    quitOnTerminationSignals();
}

void QuillmarApplication::quitOnTerminationSignals()
{
#ifdef Q_OS_UNIX
    // Without the pair no handler is installed, so the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        // Takes the byte out, or the notifier would fire again for the same signal.
        [[maybe_unused]] const auto read = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    // The handlers come last: by then the pair is open and watched.
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

bool QuillmarApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        return reportUncaughtError(QString::fromUtf8(e.what()), QString());
    } catch (...) {
        return reportUncaughtError(QStringLiteral("unknown exception"), QString());
    }
}
