// SPDX-License-Identifier: MIT
#pragma once

#include "base/utils/string_util.h"

#include <QJSEngine>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The one rule the MineSection rows and groups share with the rest of the app: a blank
// title or description is left out.
class MineSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MineSection *create(QQmlEngine *, QJSEngine *)
    {
        static MineSection *section = new MineSection;
        QJSEngine::setObjectOwnership(section, QJSEngine::CppOwnership);
        return section;
    }

    Q_INVOKABLE static bool isBlank(const QString &text) { return StringUtil::isBlank(text); }

private:
    MineSection() = default;
};
