// SPDX-License-Identifier: MIT
#include "settings_controller.h"

#include "logger/logger.h"
#include "registry/instance_registry.h"
#include "settings/json_container.h"
#include "settings/theme_storage.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
const QString kThemeModeKey = QStringLiteral("themeMode");
}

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
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void SettingsController::onInit() { setThemeMode(getThemeMode()); }

SettingsController::Mode SettingsController::getThemeMode() const
{
    const QJsonValue stored = m_container.read(kThemeModeKey);
    std::optional<QString> text;
    if (stored.isString())
        text = stored.toString();
    printDebugLog(QStringLiteral("theme mode from storage: ") + text.value_or(QStringLiteral("null")));
    return fromThemeMode(themeModeFromStoredText(text));
}

void SettingsController::switchThemeMode(Mode mode)
{
    setThemeMode(mode);
    m_container.write(kThemeModeKey, themeModeStoredText(toThemeMode(mode)));
}

void SettingsController::setThemeMode(Mode mode)
{
    if (mode == m_themeMode)
        return;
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
