// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The palette as the colour sheet lists it: each entry's value and its name in the
// current language, renamed at once when the language changes.
class ColorPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)

public:
    static ColorPalette *create(QQmlEngine *, QJSEngine *);

    // [{ "value": ARGB, "name": shown name }, ...] in palette order.
    QVariantList entries() const;

signals:
    void entriesChanged();

private:
    ColorPalette();
};
