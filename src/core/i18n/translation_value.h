// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <variant>

// A text that is built from named parameters. The arguments map uses the parameter names
// of the string tables ("appName", "succeedNum", "failedNum", "flavor"); an argument that
// is missing reads as the empty value of its type (empty text, 0, the free flavour), so a
// careless caller gets a visibly incomplete text instead of a crash.
struct TextFunction {
    QStringList parameters;
    std::function<QString(const QVariantMap &arguments)> call;

    QString operator()(const QVariantMap &arguments) const { return call(arguments); }
};

// What a key-path lookup finds: no value, a plain text, or a text function.
using TranslationValue = std::variant<std::monostate, QString, TextFunction>;

// The typed form of the texts that only need the product's display name.
using AppNameText = std::function<QString(const QString &appName)>;

// One entry of the ordered `locales` map.
struct LocaleName {
    QString code;
    QString name;
};
