// SPDX-License-Identifier: MIT
#pragma once

#include "core/i18n/lazy_section.h"
#include "core/i18n/translation_value.h"
#include "core/i18n/translations_sections.h"
#include "core/runtime/app_config.h"
#include "texts/app_locale.h"

#include <QHash>
#include <memory>
#include <mutex>

class TranslationsVisitor;

// The English string tree, and the base of the Italian (TranslationsIt) and Chinese
// (TranslationsZh) trees. The trees are immutable and have exactly the same key paths.
//
// Typed reading:      tr.homePage().saveInfo(3, 1), tr.dialogs().permissions().photos().description(name)
// Reading by key path: tr["homePage.save"] (a text), tr["appName"] (a TextFunction, called with
//                     {"flavor": QVariant::fromValue(Flavor::pro)}), tr["homePage"] (no value).
// List items are addressed by index ("dialogs.licenseDialog.androidPermissions.0") and the
// locales map by code ("locales.zh"); section, list and map names alone are not keys.
class Translations {
public:
    Translations();
    virtual ~Translations() = default;

    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    static std::unique_ptr<const Translations> build(AppLocale locale);

    AppLocale locale() const { return m_locale; }

    // The product's display name; the same in every language.
    static QString appName(Flavor flavor);

    const TranslationsHomePage &homePage() const { return m_homePage.get(); }
    const TranslationsButtons &buttons() const { return m_buttons.get(); }
    const TranslationsDialogs &dialogs() const { return m_dialogs.get(); }
    // Language code to language name, in the order en, it, zh; not translated.
    QList<LocaleName> locales() const;
    const TranslationsThemes &themes() const { return m_themes.get(); }
    const TranslationsAccessibility &accessibility() const { return m_accessibility.get(); }

    TranslationValue operator[](const QString &keyPath) const;

    // Every key path of the tree, in table order.
    QStringList keyPaths() const;

    void accept(TranslationsVisitor &visitor) const;

protected:
    struct Sections {
        LazySection<TranslationsHomePage>::Factory homePage;
        LazySection<TranslationsButtons>::Factory buttons;
        LazySection<TranslationsDialogs>::Factory dialogs;
        LazySection<TranslationsThemes>::Factory themes;
        LazySection<TranslationsAccessibility>::Factory accessibility;
    };

    Translations(AppLocale locale, const Sections &sections);

private:
    struct KeyIndex {
        QStringList paths;
        QHash<QString, TranslationValue> values;
    };
    const KeyIndex &keyIndex() const;

    AppLocale m_locale;
    LazySection<TranslationsHomePage> m_homePage;
    LazySection<TranslationsButtons> m_buttons;
    LazySection<TranslationsDialogs> m_dialogs;
    LazySection<TranslationsThemes> m_themes;
    LazySection<TranslationsAccessibility> m_accessibility;

    mutable std::once_flag m_keyIndexOnce;
    mutable KeyIndex m_keyIndex;
};
