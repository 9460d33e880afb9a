// SPDX-License-Identifier: MIT
#include "base/runtime/app_manager.h"

#include "base/constants/quillmar_build_settings.h"

AppManager &AppManager::instance()
{
    static AppManager manager;
    return manager;
}

// Has to run before appVersion(), which returns a bare "+" while both fields are still empty.
// Running it again stores the same values.
void initApp()
{
    auto &manager = AppManager::instance();
    manager.version = QString::fromUtf8(QuillmarBuild::version);
    manager.buildNumber = QString::fromUtf8(QuillmarBuild::buildNumber);
}

QString appVersion()
{
    const auto &manager = AppManager::instance();
    return manager.version + QLatin1Char('+') + manager.buildNumber;
}
