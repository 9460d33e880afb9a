// SPDX-License-Identifier: MIT
#include "core/settings/theme_mode.h"

#include "base/utils/string_util.h"

// Turns a theme mode into its stored text and back. Reading compares against the writer's own
// output, so the two directions cannot drift apart.
QString themeModeStoredText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromStoredText(const std::optional<QString> &text)
{
    // Has to come before the loop, which dereferences the optional.
    if (StringUtil::isBlank(text))
        return ThemeMode::system;
    // A mode missing from this list would be stored but read back as system.
    for (ThemeMode mode : { ThemeMode::system, ThemeMode::light, ThemeMode::dark }) {
        if (*text == themeModeStoredText(mode))
            return mode;
    }
    return ThemeMode::system;
}

QString themeContainerName(bool proFlavor)
{
    return proFlavor ? QStringLiteral("QuillmarPro") : QStringLiteral("Quillmar");
}
