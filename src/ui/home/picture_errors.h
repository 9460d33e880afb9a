// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Why a selected photo cannot be shown, by the address a view loads it from, so that a
// gallery page whose picture failed can say why, as the photo's tile does. The list of
// photos records every reason it learns, from the moment the photo joins.
class PictureErrors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Changes whenever a reason arrives; bindings read it to ask again.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    static PictureErrors &instance();
    static PictureErrors *create(QQmlEngine *, QJSEngine *);

    void record(const QString &key, const QString &reason);
    void forget(const QString &key);

    int revision() const { return m_revision; }
    // The reason for the photo behind `source` (an image://thumbnail/ address), or why a
    // preview's page (image://stamped/) could not be stamped; or nothing.
    Q_INVOKABLE QString reasonFor(const QUrl &source) const;

signals:
    void changed();

private:
    PictureErrors() = default;

    QHash<QString, QString> m_reasons;
    int m_revision = 0;
};
