// SPDX-License-Identifier: MIT
#include "ui/settings/settings_sheet.h"

#include "base/logger/logger.h"
#include "core/i18n/app_locale_utils.h"
#include "core/i18n/locale_settings.h"
#include "core/settings/theme_mode.h"
#include "ui/settings/settings_controller.h"
#include "ui/theme/app_theme.h"

#include <QJSEngine>

SettingsSheet::SettingsSheet()
{
    const auto entries = LocaleSettings::instance().translations().locales();
    for (const LocaleName &entry : entries) {
        const QString code = appLocaleLanguageCode(AppLocaleUtils::parse(entry.code));
        m_languages.append(QVariantMap { { QStringLiteral("code"), code }, { QStringLiteral("name"), entry.name } });
    }
}

SettingsSheet *SettingsSheet::create(QQmlEngine *, QJSEngine *)
{
    static SettingsSheet *sheet = new SettingsSheet;
    QJSEngine::setObjectOwnership(sheet, QJSEngine::CppOwnership);
    return sheet;
}

void SettingsSheet::setAutoMode(bool on)
{
    SettingsController &controller = SettingsController::instance();
    if (on)
        controller.switchThemeMode(SettingsController::System);
    else
        controller.switchThemeMode(
            AppTheme::instance().isDark() ? SettingsController::Dark : SettingsController::Light);
}

void SettingsSheet::themePartBuilt()
{
    const ThemeMode mode = SettingsController::toThemeMode(SettingsController::instance().themeMode());
    printDebugLog(QStringLiteral("themeMode: ThemeMode.") + themeModeStoredText(mode));
}
