// SPDX-License-Identifier: MIT
#pragma once

#include "ui/form/form_field.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A group of named fields, validated together. Fields are kept in the order they were
// added; that order decides which failing field receives the focus.
class FormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Forms are made by their screen")

public:
    using QObject::QObject;

    FormField *addField(const QString &name, const QVariant &initialValue, FormField::Validator validator = {});
    Q_INVOKABLE FormField *field(const QString &name) const;

    // Validates every field (each shows its own message) and asks for the focus to move
    // to the first failing one.
    bool validate();

    // Current value by name; names without a field have no value.
    std::optional<QVariant> value(const QString &name) const;
    QVariantMap values() const;

signals:
    void focusRequested(const QString &fieldName);

private:
    QList<FormField *> m_fields;
};
