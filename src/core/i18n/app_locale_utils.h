// SPDX-License-Identifier: MIT
#pragma once

#include "texts/app_locale.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class AppLocaleUtils {
public:
    static AppLocale baseLocale() { return AppLocale::en; }

    // en, it, zh.
    static const QList<AppLocale> &locales();

    // The same locales for the toolkit, each carrying only its language code.
    static QList<QLocale> supportedLocales();

    // A language tag such as "it-CH", "zh_Hant_TW" or "zh". Only the language decides;
    // a tag outside the accepted shape, or an unsupported language, gives the base locale.
    static AppLocale parse(const QString &text);

    // The supported locale with exactly this language code, else the base locale.
    static AppLocale matchLanguage(const QString &languageCode);

    // The device's choice: its first preferred locale, or the base locale when it has none.
    static AppLocale fromPreferredLocales(const QStringList &tags);
};
