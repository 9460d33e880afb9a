// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class LocaleSettings;
class QJSEngine;
class QQmlEngine;
class Translations;

// The texts of the current language for QML: `Tr.t.homePage.save`,
// `Tr.t.dialogs.permissions.photos.description` (already carrying the product's name),
// `Tr.appName`. Every binding that reads `t` relabels as soon as the language changes;
// the root binds its locale to `Tr.locale`.
class TranslationProvider : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON
    // Typed as a plain variant for QML tools: the tree's keys are data, known only at run time.
    Q_PROPERTY(QVariant t READ t NOTIFY translationsChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY translationsChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY translationsChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY translationsChanged)

public:
    // The process-wide provider, connected to LocaleSettings::instance().
    static TranslationProvider &instance();
    static TranslationProvider *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QVariant t() const { return m_map; }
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
    QVariantMap m_map;
    QString m_appName;
};
