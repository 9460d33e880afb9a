// SPDX-License-Identifier: MIT
#include "engine/stamp/qm_color.h"

// Keeps the watermark colours in one fixed table, which both lookups scan from the front,
// returning a copy of the first match or nullopt.
QString QMColor::displayName(const QString &languageCode) const
{
    return languageCode == QLatin1String("zh") ? zhName : name;
}

const QList<QMColor> &palette()
{
    // Built on the first call and kept until exit, so the returned reference stays valid between
    // calls.
    static const QList<QMColor> colors {
        { 0xFFFFFFFF, QStringLiteral("White"), QStringLiteral("白色") },
        { 0xFF9E9E9E, QStringLiteral("Grey"), QStringLiteral("灰色") },
        { 0xFF000000, QStringLiteral("Black"), QStringLiteral("黑色") },
        { 0xFFF44336, QStringLiteral("Red"), QStringLiteral("红色") },
        { 0xFFFF9800, QStringLiteral("Orange"), QStringLiteral("橙色") },
        { 0xFF2196F3, QStringLiteral("Blue"), QStringLiteral("蓝色") },
    };
    return colors;
}

std::optional<QMColor> paletteColorByValue(quint32 value)
{
    for (const QMColor &color : palette()) {
        // The alpha byte counts too: 0xFF9E9E9E finds Grey, 0x809E9E9E finds nothing.
        if (color.value == value)
            return color;
    }
    return std::nullopt;
}

std::optional<QMColor> paletteColorByName(const QString &name)
{
    for (const QMColor &color : palette()) {
        // Only case is forgiven: "grey" matches, "gray" or "灰色" does not.
        if (color.name.compare(name, Qt::CaseInsensitive) == 0)
            return color;
    }
    return std::nullopt;
}
