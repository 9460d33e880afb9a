// SPDX-License-Identifier: MIT
#pragma once

#include "core/i18n/translations.h"
#include "texts/app_locale.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>

class PreferredLocales;

// Which string table the application shows. It follows the device's language until the
// user picks one in the settings sheet; nothing of that choice survives a restart.
//
// C++ reads its texts with LocaleSettings::instance().translations(); QML reads them
// through the Tr singleton, which listens to localeChanged.
class LocaleSettings : public QObject {
    Q_OBJECT
public:
    // The process-wide settings, watching the system's preferred locales.
    static LocaleSettings &instance();

    // `device` must outlive the settings; tests pass a FakePreferredLocales.
    explicit LocaleSettings(PreferredLocales &device, QObject *parent = nullptr);
    ~LocaleSettings() override;

    // Selects the best match for the device's first preferred locale and follows the device.
    AppLocale useDeviceLocale();
    // Selects the language of a tag such as "it" (see AppLocaleUtils::parse); the device is
    // no longer followed.
    AppLocale setLocaleRaw(const QString &text);

    // `en` until the first selection.
    AppLocale currentLocale() const { return m_current.value_or(AppLocale::en); }
    bool followsDevice() const { return m_followsDevice; }

    // The tree of the current locale. Trees are never unloaded, so the reference stays
    // valid for the life of these settings (for the process, in the case of instance()).
    const Translations &translations() const;

    bool isLoaded(AppLocale locale) const { return m_loaded.contains(locale); }

signals:
    // The locale stream: one signal per change of the current locale, never for a
    // selection of the locale that is already current.
    void localeChanged(AppLocale locale);

private:
    LocaleSettings(std::unique_ptr<PreferredLocales> ownDevice);

    AppLocale select(AppLocale locale, bool followDevice);
    void onDeviceChanged();

    std::unique_ptr<PreferredLocales> m_ownDevice;
    PreferredLocales &m_device;
    // Building a table is synchronous, so a locale can never become current before its
    // table is here.
    std::map<AppLocale, std::unique_ptr<const Translations>> m_loaded;
    std::optional<AppLocale> m_current;
    bool m_followsDevice = false;
};
