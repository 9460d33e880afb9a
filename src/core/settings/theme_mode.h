// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

enum class ThemeMode { system, light, dark };

// "system", "light", "dark": the texts stored in the theme-mode container.
QString themeModeStoredText(ThemeMode mode);

// Blank, unknown or differently cased texts mean automatic.
ThemeMode themeModeFromStoredText(const std::optional<QString> &text);

// The container name of the flavour: "Quillmar" or "QuillmarPro".
QString themeContainerName(bool proFlavor);
