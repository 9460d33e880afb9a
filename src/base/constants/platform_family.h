// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// The operating system the app believes it runs on. Fixed at build time; tests override
// it so that every phone-only behaviour runs on Linux too.
enum class PlatformOs { Linux, Windows, MacOS, Android, IOS };

PlatformOs currentOs();
// What the build targets. A desktop build made with the phone family option answers
// Android, so that the phone screens can be tried on a desktop.
PlatformOs buildOs();
void setOsOverride(std::optional<PlatformOs> os);

bool isDesktop(); // Windows, Linux, macOS
bool isMobile(); // Android, iOS
