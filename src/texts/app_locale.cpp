// SPDX-License-Identifier: MIT
#include "texts/app_locale.h"

// Maps the supported locales to their list, language codes and text form; the text form is built
// from the code, so the two cannot drift apart.
const QList<AppLocale> &appLocales()
{
    static const QList<AppLocale> all { AppLocale::en, AppLocale::it, AppLocale::zh };
    return all;
}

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
    // Reached only by a value outside the enum.
    return QStringLiteral("en");
}

QString appLocaleText(AppLocale locale) { return QStringLiteral("AppLocale.") + appLocaleLanguageCode(locale); }
