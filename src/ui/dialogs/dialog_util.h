// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the dialogs and sheets, which the shell's RouteHost opens, ask of the C++ side.
class DialogUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DialogUtil *create(QQmlEngine *, QJSEngine *);

    // The gallery closed: the preview's pictures it showed are no longer kept.
    Q_INVOKABLE static void releaseGalleryImages(const QUrl &firstPage);
    // Whether the terms-and-privacy consent is to be asked now: on a phone that has not
    // answered yet, and not while the question is already up.
    Q_INVOKABLE static bool consentNeeded();

private:
    DialogUtil() = default;
};
