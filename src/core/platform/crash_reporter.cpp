// SPDX-License-Identifier: MIT
#include "crash_reporter.h"

CrashReporterOptions crashReporterOptions(const QString &dsn)
{
    CrashReporterOptions options;
    options.dsn = dsn;
    return options;
}
