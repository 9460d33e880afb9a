// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

enum class Flavor { free, pro };

// "Flavor.free" / "Flavor.pro".
QString flavorText(Flavor flavor);

class AppConfig {
public:
    explicit AppConfig(Flavor flavor)
        : flavor(flavor)
    {
    }

    const Flavor flavor;

    // Start-up calls create() before anything reads shared(); a second create() replaces
    // the instance (tests use that to switch flavours).
    static AppConfig &create(Flavor flavor);
    static AppConfig &shared();
    static bool exists();
};
