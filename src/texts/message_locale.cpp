// SPDX-License-Identifier: MIT
#include "texts/message_locale.h"

#include <QtGlobal>

namespace {
// Reduces the value of a locale variable to one of the languages from appLocales(): messageLocale
// picks the value, and localeOfLanguage compares its lower-cased language part with each language
// code.
AppLocale localeOfLanguage(const QByteArray &locale)
{
    // language[_territory][.codeset][@modifier]
    qsizetype end = 0;
    // "it_IT.UTF-8" stops at index 2 and gives "it"; a value without separators is taken whole.
    while (end < locale.size() && locale.at(end) != '_' && locale.at(end) != '.' && locale.at(end) != '@')
        ++end;
    const QString language = QString::fromLatin1(locale.left(end)).toLower();
    for (AppLocale candidate : appLocales()) {
        if (language == appLocaleLanguageCode(candidate))
            return candidate;
    }
    return AppLocale::en;
}
} // namespace

AppLocale messageLocale(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang)
{
    for (const QByteArray *value : { &lcAll, &lcMessages, &lang }) {
        if (!value->isEmpty())
            return localeOfLanguage(*value);
    }
    return AppLocale::en;
}

AppLocale messageLocaleFromEnvironment()
{
    return messageLocale(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
}
