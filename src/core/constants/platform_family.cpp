// SPDX-License-Identifier: MIT
#include "platform_family.h"

#include <atomic>

namespace {
// Tells the program which system to behave as: the one chosen by compiler macros, or an override
// held in a shared atomic. Both family checks ask currentOs(), so they follow the override too.
constexpr PlatformOs buildOs()
{
#if defined(Q_OS_ANDROID) || defined(__ANDROID__)
    return PlatformOs::Android;
#elif defined(__APPLE__) && defined(__IPHONE_OS_VERSION_MIN_REQUIRED)
    return PlatformOs::IOS;
#elif defined(__APPLE__)
    return PlatformOs::MacOS;
#elif defined(_WIN32)
    return PlatformOs::Windows;
#else
    return PlatformOs::Linux;
#endif
}

// Enumerators count up from 0, so -1 matches none.
constexpr int kNoOverride = -1;
std::atomic<int> g_override { kNoOverride };
} // namespace

PlatformOs currentOs()
{
    const int value = g_override.load();
    return value == kNoOverride ? buildOs() : static_cast<PlatformOs>(value);
}

// Passing nullopt restores the build's own system.
void setOsOverride(std::optional<PlatformOs> os) { g_override.store(os ? static_cast<int>(*os) : kNoOverride); }

bool isMobile()
{
    const PlatformOs os = currentOs();
    return os == PlatformOs::Android || os == PlatformOs::IOS;
}

bool isDesktop() { return !isMobile(); }
