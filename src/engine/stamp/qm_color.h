// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>

// One entry of the watermark palette. Colours are shown by name only.
struct QMColor {
    quint32 value; // ARGB
    QString name;
    QString zhName;

    // The Chinese name only for the language code "zh"; English for every other language.
    QString displayName(const QString &languageCode) const;
};

// The six colours, in the order of the colour sheet.
const QList<QMColor> &palette();

// The entry of an ARGB value, when the palette has it.
std::optional<QMColor> paletteColorByValue(quint32 value);

// Case-insensitive lookup by English name ("red", "Grey").
std::optional<QMColor> paletteColorByName(const QString &name);

// The form's initial colour, "Grey".
inline constexpr quint32 kDefaultColor = 0xFF9E9E9E;
