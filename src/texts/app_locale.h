// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

// The supported languages, in the order the settings sheet lists them; `en` is the base.
enum class AppLocale { en, it, zh };

// en, it, zh.
const QList<AppLocale> &appLocales();

// "AppLocale.en", "AppLocale.it", "AppLocale.zh".
QString appLocaleText(AppLocale locale);

// "en", "it", "zh".
QString appLocaleLanguageCode(AppLocale locale);
