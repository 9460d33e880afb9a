// SPDX-License-Identifier: MIT
#include "core/i18n/app_locale_utils.h"

#include <QRegularExpression>

// Maps language tags to supported locales, with the base locale as the answer whenever nothing
// matches. A device's tag list goes through fromPreferredLocales() to parse(), which hands the
// language part to matchLanguage().
const QList<AppLocale> &AppLocaleUtils::locales() { return appLocales(); }

QList<QLocale> AppLocaleUtils::supportedLocales()
{
    QList<QLocale> result;
    for (AppLocale locale : locales())
        result.append(QLocale(appLocaleLanguageCode(locale)));
    return result;
}

AppLocale AppLocaleUtils::parse(const QString &text)
{
    // Case matters: "zh_Hant_TW" captures "zh", but "IT" fails.
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return baseLocale();
    return matchLanguage(match.captured(1));
}

AppLocale AppLocaleUtils::matchLanguage(const QString &languageCode)
{
    for (AppLocale locale : locales()) {
        if (appLocaleLanguageCode(locale) == languageCode)
            return locale;
    }
    return baseLocale();
}

AppLocale AppLocaleUtils::fromPreferredLocales(const QStringList &tags)
{
    // Later tags are not tried: "fr", "it" gives the base locale.
    return tags.isEmpty() ? baseLocale() : parse(tags.first());
}
