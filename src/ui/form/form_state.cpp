// SPDX-License-Identifier: MIT
#include "ui/form/form_state.h"

// Creates named fields, owned by the form as their QObject parent, and validates them or reads
// their values together.
FormField *FormState::addField(const QString &name, const QVariant &initialValue, FormField::Validator validator)
{
    auto *field = new FormField(name, initialValue, std::move(validator), this);
    m_fields << field;
    return field;
}

FormField *FormState::field(const QString &name) const
{
    // If two fields share a name, the first one added is found here, while values() keeps the
    // value of the last.
    for (FormField *field : m_fields) {
        if (field->name() == name)
            return field;
    }
    return nullptr;
}

bool FormState::validate()
{
    FormField *firstFailing = nullptr;
    for (FormField *field : m_fields) {
        // validate() has to stand first in the condition: the other way round, fields after the
        // first failing one would be skipped and keep their old messages.
        if (!field->validate() && !firstFailing)
            firstFailing = field;
    }
    if (firstFailing)
        emit focusRequested(firstFailing->name());
    return firstFailing == nullptr;
}

std::optional<QVariant> FormState::value(const QString &name) const
{
    if (const FormField *found = field(name))
        return found->value();
    return std::nullopt;
}

QVariantMap FormState::values() const
{
    QVariantMap map;
    for (const FormField *field : m_fields)
        map.insert(field->name(), field->value());
    return map;
}
