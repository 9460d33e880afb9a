// SPDX-License-Identifier: MIT
#include "ui/dialogs/color_palette.h"

#include "core/i18n/locale_settings.h"
#include "engine/stamp/qm_color.h"

#include <QJSEngine>

// Offers the colour palette to QML as a list built afresh on each read of entries, so the names
// follow the current language. The constructor passes localeChanged on as entriesChanged, which
// makes bindings read the list again.
ColorPalette::ColorPalette()
{
    connect(&LocaleSettings::instance(), &LocaleSettings::localeChanged, this, &ColorPalette::entriesChanged);
}

ColorPalette *ColorPalette::create(QQmlEngine *, QJSEngine *)
{
    static ColorPalette *colors = new ColorPalette;
    // Without this the engine would own the object and could delete what the static pointer still
    // names.
    QJSEngine::setObjectOwnership(colors, QJSEngine::CppOwnership);
    return colors;
}

QVariantList ColorPalette::entries() const
{
    const QString languageCode = appLocaleLanguageCode(LocaleSettings::instance().currentLocale());
    QVariantList list;
    for (const QMColor &color : palette())
        list << QVariantMap { { QStringLiteral("value"), color.value },
            { QStringLiteral("name"), color.displayName(languageCode) },
            { QStringLiteral("englishName"), color.name } };
    return list;
}
