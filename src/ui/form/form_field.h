// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One named field of a form: its value, its validator and the message it shows.
class FormField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Fields belong to a FormState")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant value READ value WRITE didChange NOTIFY valueChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)

public:
    // Answers the message to show, or nothing when the value is valid. The message is
    // built when the field is validated, so it is in the language of that moment.
    using Validator = std::function<std::optional<QString>(const QVariant &)>;

    FormField(const QString &name, const QVariant &initialValue, Validator validator, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.trimmed().isEmpty(); }

    // A change made by the user: stores the value and validates the field at once.
    Q_INVOKABLE void didChange(const QVariant &value);
    bool validate();

signals:
    void valueChanged();
    void errorTextChanged();

private:
    void setErrorText(const QString &text);

    QString m_name;
    QVariant m_value;
    Validator m_validator;
    QString m_errorText;
};
