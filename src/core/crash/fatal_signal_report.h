// SPDX-License-Identifier: MIT
#pragma once

#include "core/crash/crash_event.h"

#include <QList>
#include <QString>

// A fatal signal (segmentation fault, abort...) ends the process before anything can be
// sent. The handler writes a minimal report to the report folder with async-signal-safe
// calls only: the signal and the return addresses as "module+offset", module names
// without their folders. The next start turns it into an event.
void installFatalSignalHandler(const QString &reportDirectory);
void uninstallFatalSignalHandler();

// Reads every minimal report left in the folder, oldest first, and deletes the files.
QList<CrashEventInput> takeFatalSignalReports(const QString &reportDirectory);
