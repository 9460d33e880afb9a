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

namespace {
const QString &kConsentKey = kLicenseBoolKey; // in the preferences store
} // namespace

// Only forwards the language signal; the remembered choices keep their defaults until onInit()
// reads the stores.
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
    // The object was handed to the registry in a unique_ptr, so the engine must not delete it as
    // well.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void SettingsController::onInit()
{
    // Logs the stored text as it stands, before it becomes a ThemeMode; anything but a string is
    // logged as null.
    const QJsonValue storedMode = m_container.read(QStringLiteral("themeMode"));
    printDebugLog(QStringLiteral("theme mode from storage: ")
        + (storedMode.isString() ? storedMode.toString() : QStringLiteral("null")));
// Going through change() rather than the setter means a stored value equal to the default emits
// nothing: with saveFormat at Png, a stored "png" is silent, while "jpeg" sets the member and
// emits saveFormatChanged.
#define QUILLMAR_READ_CHOICE(Type, property, setter, store, key, fallback)                                             \
    change(m_##property, choiceFromStored(readStored(store, QStringLiteral(key)), Type(fallback)),                     \
        &SettingsController::property##Changed);
    QUILLMAR_REMEMBERED_CHOICES(QUILLMAR_READ_CHOICE)
#undef QUILLMAR_READ_CHOICE
}

QJsonValue SettingsController::readStored(ChoiceStore store, const QString &key)
{
    if (store == ChoiceStore::ThemeFile)
        return m_container.read(key);
    // A text in the preferences store wins, and the theme file is then not looked at.
    if (const std::optional<QString> text = SpUtil::readText(key))
        return *text;
    // Read from its earlier place once: it leaves the theme file only when the preferences
    // store took it, so a store that cannot be written loses nothing.
    QJsonValue earlier = m_container.read(key);
    if (earlier.isString()) {
        const std::optional<QFuture<bool>> moved = SpUtil::putText(key, earlier.toString());
        // result() blocks until the write has finished. If it fails, the old entry stays and a
        // later read can try the move again.
        if (moved && moved->result())
            m_container.remove(key);
    }
    // Returned whether or not the move worked, so the choice still applies in this run.
    return earlier;
}

void SettingsController::writeStored(ChoiceStore store, const QString &key, const QString &text)
{
    // Without a preferences store (its file is damaged and left alone) the choice goes to
    // its earlier place, where the next start finds it as before.
    if (store == ChoiceStore::ThemeFile || !SpUtil::putText(key, text))
        m_container.write(key, text);
}

OutputFormat SettingsController::outputFormat() const
{
    OutputFormat format;
    switch (saveFormat()) {
    case SaveFormat::Png:
        format.kind = OutputFormat::Kind::Png;
        break;
    case SaveFormat::Jpeg:
        format.kind = OutputFormat::Kind::Jpeg;
        break;
    case SaveFormat::Pdf:
        format.kind = OutputFormat::Kind::Pdf;
        break;
    }
    // Set for every kind, so the switch above decides the kind alone.
    format.quality = kDefaultLossyQuality;
    switch (outputSize()) {
    case OutputSize::Original:
        // The original size is passed on as 0 instead of a pixel length.
        format.longEdge = 0;
        break;
    case OutputSize::Large:
        format.longEdge = kLargeLongEdge;
        break;
    case OutputSize::Email:
        format.longEdge = kEmailLongEdge;
        break;
    }
    return format;
}

bool SettingsController::consentAnswered() const { return SpUtil::containsKey(kConsentKey).value_or(false); }

void SettingsController::answerConsent(bool agreed)
{
    // Comparing before and after the write ties the signal to what the store really holds: a first
    // answer emits, changing a stored true to false does not, and neither does a write that leaves
    // the key absent.
    const bool wasAnswered = consentAnswered();
    SpUtil::putBool(kConsentKey, agreed);
    if (consentAnswered() != wasAnswered)
        emit consentAnsweredChanged();
}

QString SettingsController::language() const { return appLocaleLanguageCode(m_locale.currentLocale()); }

// Emits nothing itself: languageChanged follows from localeChanged through the connection made in
// the constructor.
void SettingsController::setLanguage(const QString &code)
{
    if (code.isEmpty())
        return;
    m_locale.setLocaleRaw(code);
}
