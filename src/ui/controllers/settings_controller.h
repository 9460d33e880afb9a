// SPDX-License-Identifier: MIT
#pragma once

#include "settings/theme_mode.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class JsonContainer;
class QQmlEngine;
class QJSEngine;

// Owns the user's theme-mode choice: loaded from the theme container when the registry
// builds the controller, stored again on every switch.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode themeMode READ themeMode NOTIFY themeModeChanged)

public:
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)

    explicit SettingsController(JsonContainer &container);

    static SettingsController *create(QQmlEngine *, QJSEngine *);
    // The registered instance, built on its first lookup.
    static SettingsController &instance();
    static void registerLazily();

    void onInit();

    Mode themeMode() const { return m_themeMode; }
    Mode getThemeMode() const;
    Q_INVOKABLE void switchThemeMode(SettingsController::Mode mode);

    static ThemeMode toThemeMode(Mode mode);
    static Mode fromThemeMode(ThemeMode mode);

signals:
    void themeModeChanged();

private:
    void setThemeMode(Mode mode);

    JsonContainer &m_container;
    Mode m_themeMode = System;
};
