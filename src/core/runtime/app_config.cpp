// SPDX-License-Identifier: MIT
#include "core/runtime/app_config.h"

#include <memory>
#include <stdexcept>

namespace {
// Holds the single configuration of the process: create() fills it, and shared() throws until
// then, while exists() lets a caller ask first.
std::unique_ptr<AppConfig> g_shared;
}

QString flavorText(Flavor flavor)
{
    return flavor == Flavor::free ? QStringLiteral("Flavor.free") : QStringLiteral("Flavor.pro");
}

AppConfig &AppConfig::create(Flavor flavor)
{
    // A second call destroys the earlier object, so references handed out before it dangle.
    g_shared = std::make_unique<AppConfig>(flavor);
    return *g_shared;
}

AppConfig &AppConfig::shared()
{
    if (!g_shared)
        throw std::logic_error("AppConfig::shared() read before AppConfig::create()");
    return *g_shared;
}

bool AppConfig::exists() { return g_shared != nullptr; }
