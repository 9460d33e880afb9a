// SPDX-License-Identifier: MIT
#include "ui/settings/settings_sheet.h"

#include "base/constants/platform_family.h"
#include "base/logger/logger.h"
#include "core/i18n/app_locale_utils.h"
#include "core/i18n/locale_settings.h"
#include "ui/settings/settings_controller.h"
#include "ui/theme/app_theme.h"

#include <QJSEngine>

// Prepares the language rows once, when the singleton is built, and turns the sheet's actions into
// calls on SettingsController, which holds and stores the state. Nothing chosen is kept here, so
// the sheet has no copy that could drift from the controller.
bool SettingsSheet::offersPdf() { return !isMobile(); }

SettingsSheet::SettingsSheet()
{
    const auto entries = LocaleSettings::instance().translations().locales();
    for (const LocaleName &entry : entries) {
        // Going through AppLocale gives the same form of code as SettingsController::language(),
        // so a row can be compared with the current language.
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
        controller.switchThemeMode(ThemeMode::System);
    else
        controller.switchThemeMode(AppTheme::instance().isDark() ? ThemeMode::Dark : ThemeMode::Light);
}

void SettingsSheet::themePartBuilt()
{
    printDebugLog(
        QStringLiteral("themeMode: ThemeMode.") + storedChoiceText(SettingsController::instance().themeMode()));
}
