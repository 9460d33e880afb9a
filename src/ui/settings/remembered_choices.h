// SPDX-License-Identifier: MIT
#pragma once

#include "core/settings/stored_choice.h"

// Where a remembered choice is kept.
enum class ChoiceStore {
    // The theme-mode container ("Quillmar.gs" and its backup in the documents folder).
    ThemeFile,
    // The platform's preferences store. Versions before it kept every choice in the theme
    // file; a choice found only there is moved here on the first start.
    Preferences,
};

// Every remembered choice, one line each:
//   X(type, QML property, setter, store, stored key, default)
// The line gives SettingsController the property, its getter, its setter (which also
// stores the choice), the change signal "<property>Changed", the member, and the reading
// of the stored value when the controller is built. The stored text of a value is its
// name in lower case (see stored_choice.h).
#define QUILLMAR_REMEMBERED_CHOICES(X)                                                                                 \
    X(ThemeMode::Value, themeMode, switchThemeMode, ChoiceStore::ThemeFile, "themeMode", ThemeMode::System)            \
    X(SaveFormat::Value, saveFormat, switchSaveFormat, ChoiceStore::Preferences, "saveFormat", SaveFormat::Png)        \
    X(OutputSize::Value, outputSize, switchOutputSize, ChoiceStore::Preferences, "outputSize", OutputSize::Original)
