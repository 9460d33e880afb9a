// SPDX-License-Identifier: MIT
#pragma once

#include "core/settings/json_container.h"

// The process-wide theme-mode container, opened once at start-up.
class ThemeStorage {
public:
    static JsonContainer &open(const QString &name, const QString &directory);
    static JsonContainer &container(); // throws when not opened
    static void closeForTesting();
};

// The container name of the flavour: "Quillmar" or "QuillmarPro".
QString themeContainerName(bool proFlavor);
