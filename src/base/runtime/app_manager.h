// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Version information as the build reports it; filled by initApp() at start-up.
class AppManager {
public:
    static AppManager &instance();

    QString version;
    QString buildNumber;

private:
    AppManager() = default;
};

// Reads the version and build number of this build into AppManager.
void initApp();

// version + "+" + buildNumber, e.g. "1.0.3+12".
QString appVersion();
