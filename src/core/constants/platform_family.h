// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The operating system the app believes it runs on. Fixed at build time; tests override
// it so that every phone-only behaviour runs on Linux too.
enum class PlatformOs { Linux, Windows, MacOS, Android, IOS };

PlatformOs currentOs();
void setOsOverride(std::optional<PlatformOs> os);

bool isDesktop(); // Windows, Linux, macOS
bool isMobile(); // Android, iOS
