// SPDX-License-Identifier: MIT
#include "settings_controller.h"

#include "logger/logger.h"
#include "registry/instance_registry.h"
#include "settings/json_container.h"
#include "settings/theme_storage.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
// Keeps the theme mode and save format in step between memory, QML and a JsonContainer. The two
// switch methods set the member, which signals only on a real change, and then write its text form
// to the container. onInit goes the other way, reading both keys and passing them through the same
// setters. The registry builds the controller from the factory that registerLazily gives it, and
// instance() and create() both hand out that object.
const QString kThemeModeKey = QStringLiteral("themeMode");
const QString kSaveFormatKey = QStringLiteral("saveFormat");
const QString kStoredJpeg = QStringLiteral("jpeg");
const QString kStoredPng = QStringLiteral("png");
} // namespace

SettingsController::SettingsController(JsonContainer &container)
    : m_container(container)
{
}

void SettingsController::registerLazily()
{
    InstanceRegistry::lazyPut<SettingsController>(
        [] { return std::make_unique<SettingsController>(ThemeStorage::container()); });
}

SettingsController &SettingsController::instance() { return InstanceRegistry::find<SettingsController>(); }

SettingsController *SettingsController::create(QQmlEngine *, QJSEngine *)
{
    SettingsController *controller = &instance();
    // The registry holds the controller, so the QML engine must not take ownership of it and
    // delete it with itself.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void SettingsController::onInit()
{
    setThemeMode(getThemeMode());
    // Anything but the one other known value, including a damaged one, means the default.
    setSaveFormat(m_container.read(kSaveFormatKey) == QJsonValue(kStoredJpeg) ? Jpeg : Png);
}

SettingsController::Mode SettingsController::getThemeMode() const
{
    const QJsonValue stored = m_container.read(kThemeModeKey);
    std::optional<QString> text;
    // A missing or non-string value leaves text empty, which is logged as "null" and left to
    // themeModeFromStoredText to resolve.
    if (stored.isString())
        text = stored.toString();
    printDebugLog(QStringLiteral("theme mode from storage: ") + text.value_or(QStringLiteral("null")));
    return fromThemeMode(themeModeFromStoredText(text));
}

void SettingsController::switchThemeMode(Mode mode)
{
    setThemeMode(mode);
    // Written even when setThemeMode returned early, so choosing the current mode again still
    // stores it.
    m_container.write(kThemeModeKey, themeModeStoredText(toThemeMode(mode)));
}

void SettingsController::setThemeMode(Mode mode)
{
    if (mode == m_themeMode)
        return;
    // The member changes before the signal, so a binding that reads themeMode in response gets the
    // new value.
    m_themeMode = mode;
    emit themeModeChanged();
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
    // System comes here through its break, and so would a number outside the enum.
    return ThemeMode::system;
}

SettingsController::Mode SettingsController::fromThemeMode(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return Light;
    case ThemeMode::dark:
        return Dark;
    case ThemeMode::system:
        break;
    }
    return System;
}

void SettingsController::switchSaveFormat(SaveFormat format)
{
    setSaveFormat(format);
    m_container.write(kSaveFormatKey, format == Jpeg ? kStoredJpeg : kStoredPng);
}

void SettingsController::setSaveFormat(SaveFormat format)
{
    if (format == m_saveFormat)
        return;
    m_saveFormat = format;
    emit saveFormatChanged();
}

OutputFormat SettingsController::outputFormat() const
{
    OutputFormat format;
    format.kind = m_saveFormat == Jpeg ? OutputFormat::Kind::Jpeg : OutputFormat::Kind::Png;
    format.quality = kDefaultLossyQuality;
    return format;
}
