// SPDX-License-Identifier: MIT
#include "core/platform/crash_reporter.h"

#include "base/runtime/app_manager.h"

#include <QDir>
#include <QStandardPaths>

// Fills in what depends on the build and the machine; fields not set here keep the defaults of
// CrashReporterOptions.
CrashReporterOptions crashReporterOptions(const QString &dsn)
{
    CrashReporterOptions options;
    options.dsn = dsn;
    options.release = QStringLiteral("quillmar@") + appVersion();
    options.distribution = AppManager::instance().buildNumber;
    // Only the path is worked out here; the folder is not created.
    options.reportDirectory = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                  .filePath(QStringLiteral("crash-reports"));
    return options;
}
