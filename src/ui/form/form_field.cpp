// SPDX-License-Identifier: MIT
#include "ui/form/form_field.h"

// Keeps a field's value and error message in step, with validate() passing the validator's verdict
// to setErrorText() and each signal sent only on a real change.
FormField::FormField(const QString &name, const QVariant &initialValue, Validator validator, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_value(initialValue)
    , m_validator(std::move(validator))
{
}

void FormField::didChange(const QVariant &value)
{
    if (value != m_value) {
        m_value = value;
        emit valueChanged();
    }
    // Runs for an unchanged value too, so confirming an untouched field still brings up its
    // message.
    validate();
}

bool FormField::validate()
{
    const std::optional<QString> message = m_validator ? m_validator(m_value) : std::nullopt;
    setErrorText(message.value_or(QString()));
    return !message.has_value();
}

void FormField::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
