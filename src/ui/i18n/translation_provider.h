// SPDX-License-Identifier: MIT
#pragma once

#include "core/runtime/app_config.h"
#include "texts/app_locale.h"
#include "ui/i18n/translations_qml.h"

#include <QLocale>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <utility>

class LocaleSettings;
class QJSEngine;
class QQmlEngine;
class Translations;

// The texts of the current language for QML: `Tr.t.homePage.save`,
// `Tr.t.dialogs.permissions.photos.description` (already carrying the product's name),
// `Tr.appName`. `t` is typed down to every text, so qmllint refuses a path that is not in
// the tree. Every binding that reads `t` relabels as soon as the language changes; the root
// binds its locale to `Tr.locale`.
class TranslationProvider : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    Q_PROPERTY(QmlTranslations *t READ t NOTIFY translationsChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY translationsChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY translationsChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY translationsChanged)

public:
    // The process-wide provider, connected to LocaleSettings::instance().
    static TranslationProvider &instance();
    static TranslationProvider *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QmlTranslations *t() const { return m_tree; }
    QString appName() const { return m_appName; }
    QString languageCode() const;
    QLocale locale() const { return QLocale(languageCode()); }

signals:
    void translationsChanged();

private:
    explicit TranslationProvider(LocaleSettings &settings);

    // Takes the current table; screens are told only when it is another table than before.
    void refresh();

    LocaleSettings &m_settings;
    const Translations *m_table = nullptr;
    QmlTranslations *m_tree = nullptr;
    // One tree per language and flavour, kept for the process: the texts are fixed data, and
    // a section a screen still holds is never freed under it.
    std::map<std::pair<AppLocale, Flavor>, QmlTranslations *> m_trees;
    QString m_appName;
};
