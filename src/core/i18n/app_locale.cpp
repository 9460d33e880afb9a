// SPDX-License-Identifier: MIT
#include "core/i18n/app_locale.h"

// Turns a locale into its language code, and into a text such as "AppLocale.it" built on that
// code.
QString appLocaleLanguageCode(AppLocale locale)
{
    switch (locale) {
    case AppLocale::en:
        return QStringLiteral("en");
    case AppLocale::it:
        return QStringLiteral("it");
    case AppLocale::zh:
        return QStringLiteral("zh");
    }
    // A value that no case matches reads as English.
    return QStringLiteral("en");
}

QString appLocaleText(AppLocale locale) { return QStringLiteral("AppLocale.") + appLocaleLanguageCode(locale); }
