// SPDX-License-Identifier: MIT
#include "base/constants/platform_family.h"

#include <atomic>

namespace {
// PlatformOs values count up from 0, so -1 can mean "no override" within the same atomic integer.
constexpr int kNoOverride = -1;
std::atomic<int> g_override { kNoOverride };
} // namespace

PlatformOs currentOs()
{
    // Loaded once: with a second load, an override cleared in between could turn -1 into a
    // PlatformOs.
    const int value = g_override.load();
    return value == kNoOverride ? buildOs() : static_cast<PlatformOs>(value);
}

void setOsOverride(std::optional<PlatformOs> os) { g_override.store(os ? static_cast<int>(*os) : kNoOverride); }

bool isMobile()
{
    const PlatformOs os = currentOs();
    return os == PlatformOs::Android || os == PlatformOs::IOS;
}

bool isDesktop() { return !isMobile(); }
