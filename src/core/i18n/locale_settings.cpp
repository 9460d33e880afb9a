// SPDX-License-Identifier: MIT
#include "core/i18n/locale_settings.h"

#include "core/i18n/app_locale_utils.h"
#include "core/platform/preferred_locales.h"

// Holds the current locale and the string trees loaded so far. Both a user's choice and the
// device's tags end in select(), which loads the tree, updates the state and then signals.
LocaleSettings &LocaleSettings::instance()
{
    static LocaleSettings settings(std::make_unique<SystemPreferredLocales>());
    return settings;
}

LocaleSettings::LocaleSettings(std::unique_ptr<PreferredLocales> ownDevice)
    : LocaleSettings(*ownDevice)
{
    m_ownDevice = std::move(ownDevice);
}

LocaleSettings::LocaleSettings(PreferredLocales &device, QObject *parent)
    : QObject(parent)
    , m_device(device)
{
    // translations() uses at(), which throws on a missing entry, so the tree for the initial `en`
    // must exist before any selection.
    m_loaded.emplace(AppLocale::en, Translations::build(AppLocale::en));
    connect(&m_device, &PreferredLocales::changed, this, &LocaleSettings::onDeviceChanged);
}

LocaleSettings::~LocaleSettings() = default;

AppLocale LocaleSettings::useDeviceLocale()
{
    return select(AppLocaleUtils::fromPreferredLocales(m_device.tags()), true);
}

AppLocale LocaleSettings::setLocaleRaw(const QString &text) { return select(AppLocaleUtils::parse(text), false); }

const Translations &LocaleSettings::translations() const { return *m_loaded.at(currentLocale()); }

AppLocale LocaleSettings::select(AppLocale locale, bool followDevice)
{
    if (!m_loaded.contains(locale))
        m_loaded.emplace(locale, Translations::build(locale));

    // An empty m_current differs from every locale, so the first selection signals even for `en`.
    const bool changed = m_current != locale;
    m_current = locale;
    m_followsDevice = followDevice;
    if (changed)
        emit localeChanged(locale);
    return locale;
}

void LocaleSettings::onDeviceChanged()
{
    // After setLocaleRaw() the flag is false and device changes are ignored.
    if (m_followsDevice)
        select(AppLocaleUtils::fromPreferredLocales(m_device.tags()), true);
}
