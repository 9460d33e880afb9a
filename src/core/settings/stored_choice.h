// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonValue>
#include <QMetaEnum>
#include <QObject>
#include <QString>

// The theme the app shows: the system's appearance (the default), or always light or dark.
namespace ThemeMode {
Q_NAMESPACE
enum Value { System, Light, Dark };
Q_ENUM_NS(Value)
} // namespace ThemeMode

// The file format Save writes: lossless PNG (the default), much smaller JPEG, or one PDF
// of the whole set.
namespace SaveFormat {
Q_NAMESPACE
enum Value { Png, Jpeg, Pdf };
Q_ENUM_NS(Value)
} // namespace SaveFormat

// The size saved photos are scaled to before they are stamped: the photo's own (the
// default), or a long edge that fits an upload form or a mail.
namespace OutputSize {
Q_NAMESPACE
enum Value { Original, Large, Email };
Q_ENUM_NS(Value)
} // namespace OutputSize

// A remembered choice is stored as the name of its value in lower case ("system", "dark",
// "jpeg"), the texts every earlier version wrote, so a new value needs no new text table.
template <class Choice> QString storedChoiceText(Choice value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Choice>().valueToKey(value)).toLower();
}

// The one reading of a stored choice. Anything but one of the exact texts (nothing,
// another JSON type, another casing, blanks, a value a later version added) is `fallback`.
template <class Choice> Choice choiceFromStored(const QJsonValue &stored, Choice fallback)
{
    if (!stored.isString())
        return fallback;
    const QMetaEnum meta = QMetaEnum::fromType<Choice>();
    for (int index = 0; index < meta.keyCount(); ++index) {
        const auto value = Choice(meta.value(index));
        if (stored.toString() == storedChoiceText(value))
            return value;
    }
    return fallback;
}
