// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the settings sheet does with a choice. The sheet only shows the current state;
// every decision it would otherwise make in QML lives here.
class SettingsSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The language rows, [{ code, name }] in table order. Language names are not
    // translated, so the rows are the same whichever language is current.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // Whether saving into one PDF is offered: not on phones, whose photo album takes
    // photos, not documents.
    Q_PROPERTY(bool offersPdf READ offersPdf CONSTANT)

public:
    static SettingsSheet *create(QQmlEngine *, QJSEngine *);

    QVariantList languages() const { return m_languages; }
    static bool offersPdf();

    // Leaving the automatic mode keeps the appearance the user is looking at.
    Q_INVOKABLE static void setAutoMode(bool on);
    // The theme part calls this each time it is built again for a new mode.
    Q_INVOKABLE static void themePartBuilt();

private:
    SettingsSheet();

    QVariantList m_languages;
};
