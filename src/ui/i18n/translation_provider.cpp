// SPDX-License-Identifier: MIT
#include "ui/i18n/translation_provider.h"

#include "core/i18n/locale_settings.h"
#include "core/i18n/translations.h"
#include "ui/i18n/translation_map.h"

#include <QJSEngine>

// Serves QML the texts of the current language by switching between trees built on demand. The
// constructor and every later localeChanged run refresh(), which takes the new table, finds or
// builds its tree and then emits the one signal all the properties share.
TranslationProvider &TranslationProvider::instance()
{
    static TranslationProvider provider(LocaleSettings::instance());
    return provider;
}

TranslationProvider *TranslationProvider::create(QQmlEngine *, QJSEngine *)
{
    TranslationProvider *provider = &instance();
    // The engine must never delete the process-wide provider.
    QJSEngine::setObjectOwnership(provider, QJSEngine::CppOwnership);
    return provider;
}

TranslationProvider::TranslationProvider(LocaleSettings &settings)
    : m_settings(settings)
{
    // languageCode() dereferences m_table, which is null until this first call.
    refresh();
    connect(&m_settings, &LocaleSettings::localeChanged, this, &TranslationProvider::refresh);
}

QString TranslationProvider::languageCode() const { return appLocaleLanguageCode(m_table->locale()); }

void TranslationProvider::refresh()
{
    const Translations &table = m_settings.translations();
    if (&table == m_table)
        return;
    m_table = &table;
    const Flavor flavor = AppConfig::shared().flavor;
    m_appName = Translations::appName(flavor);
    // operator[] inserts a null pointer for a new pair, and the reference lets the new tree fill
    // that slot.
    QmlTranslations *&tree = m_trees[{ table.locale(), flavor }];
    if (!tree)
        tree = new QmlTranslations(translationMap(table, flavor), this);
    m_tree = tree;
    emit translationsChanged();
}
