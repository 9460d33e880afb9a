// SPDX-License-Identifier: MIT
#include "ui/settings/settings_controller.h"

#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"
#include "core/registry/instance_registry.h"
#include "core/settings/json_container.h"
#include "core/settings/theme_storage.h"
#include "core/utils/sp_util.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <utility>

namespace {

// A setting kept in the theme container as one of a few texts. Anything else found there
// (nothing, another type, another casing, a damaged file) reads as the first, the default.
template <class Value> struct ContainerRow {
    QString key;
    QList<std::pair<Value, QString>> texts;

    Value read(const JsonContainer &container) const
    {
        const QJsonValue stored = container.read(key);
        for (const auto &[value, text] : texts) {
            if (stored == QJsonValue(text))
                return value;
        }
        return texts.first().first;
    }

    void write(JsonContainer &container, Value value) const
    {
        for (const auto &[candidate, text] : texts) {
            if (candidate == value)
                container.write(key, text);
        }
    }
};

// The remembered settings, one row each.
const ContainerRow<SettingsController::Mode> kThemeModeRow { QStringLiteral("themeMode"),
    { { SettingsController::System, themeModeStoredText(ThemeMode::system) },
        { SettingsController::Light, themeModeStoredText(ThemeMode::light) },
        { SettingsController::Dark, themeModeStoredText(ThemeMode::dark) } } };
const ContainerRow<SettingsController::SaveFormat> kSaveFormatRow { QStringLiteral("saveFormat"),
    { { SettingsController::Png, QStringLiteral("png") }, { SettingsController::Jpeg, QStringLiteral("jpeg") } } };
const QString &kConsentKey = kLicenseBoolKey; // in the preferences store

} // namespace

SettingsController::SettingsController(JsonContainer &container, LocaleSettings &locale)
    : m_container(container)
    , m_locale(locale)
{
    connect(&m_locale, &LocaleSettings::localeChanged, this, &SettingsController::languageChanged);
}

void SettingsController::registerLazily()
{
    InstanceRegistry::lazyPut<SettingsController>(
        [] { return std::make_unique<SettingsController>(ThemeStorage::container(), LocaleSettings::instance()); });
}

SettingsController &SettingsController::instance() { return InstanceRegistry::find<SettingsController>(); }

SettingsController *SettingsController::create(QQmlEngine *, QJSEngine *)
{
    SettingsController *controller = &instance();
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void SettingsController::onInit()
{
    const QJsonValue storedMode = m_container.read(kThemeModeRow.key);
    printDebugLog(QStringLiteral("theme mode from storage: ")
        + (storedMode.isString() ? storedMode.toString() : QStringLiteral("null")));
    change(m_themeMode, kThemeModeRow.read(m_container), &SettingsController::themeModeChanged);
    change(m_saveFormat, kSaveFormatRow.read(m_container), &SettingsController::saveFormatChanged);
}

template <class Value>
void SettingsController::change(Value &member, Value value, void (SettingsController::*changed)())
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)();
}

void SettingsController::switchThemeMode(Mode mode)
{
    change(m_themeMode, mode, &SettingsController::themeModeChanged);
    kThemeModeRow.write(m_container, mode);
}

ThemeMode SettingsController::toThemeMode(Mode mode)
{
    switch (mode) {
    case Light:
        return ThemeMode::light;
    case Dark:
        return ThemeMode::dark;
    case System:
        break;
    }
    return ThemeMode::system;
}

void SettingsController::switchSaveFormat(SaveFormat format)
{
    change(m_saveFormat, format, &SettingsController::saveFormatChanged);
    kSaveFormatRow.write(m_container, format);
}

OutputFormat SettingsController::outputFormat() const
{
    OutputFormat format;
    format.kind = m_saveFormat == Jpeg ? OutputFormat::Kind::Jpeg : OutputFormat::Kind::Png;
    format.quality = kDefaultLossyQuality;
    return format;
}

bool SettingsController::consentAnswered() const { return SpUtil::containsKey(kConsentKey).value_or(false); }

void SettingsController::answerConsent(bool agreed)
{
    const bool wasAnswered = consentAnswered();
    SpUtil::putBool(kConsentKey, agreed);
    if (consentAnswered() != wasAnswered)
        emit consentAnsweredChanged();
}

QString SettingsController::language() const { return appLocaleLanguageCode(m_locale.currentLocale()); }

void SettingsController::setLanguage(const QString &code)
{
    if (code.isEmpty())
        return;
    m_locale.setLocaleRaw(code);
}
