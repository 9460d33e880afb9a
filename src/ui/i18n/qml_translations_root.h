// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The part of a tree's root that is not read from the text files: the product's name of
// this flavour and the language names by code. The generated QmlTranslations adds the
// sections.
class QmlTranslationsRoot : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString appName MEMBER m_appName CONSTANT)
    Q_PROPERTY(QVariantMap locales MEMBER m_locales CONSTANT)

protected:
    QmlTranslationsRoot(const QVariantMap &texts, QObject *parent)
        : QObject(parent)
        , m_appName(texts.value(QStringLiteral("appName")).toString())
        , m_locales(texts.value(QStringLiteral("locales")).toMap())
    {
    }

private:
    QString m_appName;
    QVariantMap m_locales;
};
