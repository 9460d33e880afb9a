// SPDX-License-Identifier: MIT
#include "app_theme.h"

#include "controllers/settings_controller.h"
#include "platform/platform_services.h"

#include <QJSEngine>

namespace {
ThemeData common()
{
    ThemeData theme;
    theme.primary = QColor::fromRgba(0xFF2196F3u);
    theme.secondary = QColor::fromRgba(0xFF1E90FFu);
    theme.unselectedControl = QColor::fromRgba(0xFFC4C4C4u);
    theme.checkBoxFill = QColor::fromRgba(0xFFFFFFFFu);
    theme.checkMark = QColor::fromRgba(0xFF1E90FFu);
    theme.radioFill = QColor::fromRgba(0xFF1E90FFu);
    theme.hintText = QColor::fromRgba(0xFF959595u);
    theme.errorText = QColor::fromRgba(0xFFFF5050u);
    theme.inputBorder = QColor::fromRgba(0xFFC4C4C4u);
    theme.inputBorderFocused = QColor::fromRgba(0xFF1E90FFu);
    theme.inputBorderError = QColor::fromRgba(0xFFFF5050u);
    theme.textButtonText = QColor::fromRgba(0xFFE3ECFCu);
    theme.textButtonBackground = QColor::fromRgba(0xFFFFFFFFu);
    return theme;
}
} // namespace

ThemeData AppTheme::light()
{
    ThemeData theme = common();
    theme.isDark = false;
    theme.windowBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.appBarBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.text = QColor::fromRgba(0xDD000000u);
    theme.dialogBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.sheetBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.cardBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.divider = QColor::fromRgba(0x00000000u);
    return theme;
}

ThemeData AppTheme::dark()
{
    ThemeData theme = common();
    theme.isDark = true;
    theme.windowBackground = QColor::fromRgba(0xFF000000u);
    theme.appBarBackground = QColor::fromRgba(0xFF000000u);
    theme.text = QColor::fromRgba(0xFFFFFFFFu);
    theme.dialogBackground = QColor::fromRgba(0xFF2F3542u);
    theme.sheetBackground = QColor::fromRgba(0xFF2F3542u);
    // The toolkit's own dark defaults for cards and dividers.
    theme.cardBackground = QColor::fromRgba(0xFF1E1E1Eu);
    theme.divider = QColor::fromRgba(0x1FFFFFFFu);
    return theme;
}

AppTheme::AppTheme()
{
    connect(&SettingsController::instance(), &SettingsController::themeModeChanged, this, &AppTheme::refresh);
    connect(&PlatformServices::systemAppearance(), &SystemAppearance::changed, this, &AppTheme::refresh);
    refresh();
}

AppTheme &AppTheme::instance()
{
    static AppTheme *theme = new AppTheme; // lives as long as the process, like the root
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *theme = &instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void AppTheme::refresh()
{
    const auto mode = SettingsController::instance().themeMode();
    const bool dark = mode == SettingsController::Dark
        || (mode == SettingsController::System && PlatformServices::systemAppearance().isDark());
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    emit changed();
}
