// SPDX-License-Identifier: MIT
#pragma once

#include "engine/output_format.h"
#include "settings/theme_mode.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class JsonContainer;
class QQmlEngine;
class QJSEngine;

// Owns the user's theme-mode and save-format choices: loaded from the theme container when
// the registry builds the controller, stored again on every switch.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(SaveFormat saveFormat READ saveFormat NOTIFY saveFormatChanged)

public:
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)
    // The file format Save writes: lossless PNG (the default) or much smaller JPEG.
    enum SaveFormat { Png, Jpeg };
    Q_ENUM(SaveFormat)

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

    SaveFormat saveFormat() const { return m_saveFormat; }
    Q_INVOKABLE void switchSaveFormat(SettingsController::SaveFormat format);
    // What the Save job encodes with: the chosen format at its default quality.
    OutputFormat outputFormat() const;

signals:
    void themeModeChanged();
    void saveFormatChanged();

private:
    void setThemeMode(Mode mode);
    void setSaveFormat(SaveFormat format);

    JsonContainer &m_container;
    Mode m_themeMode = System;
    SaveFormat m_saveFormat = Png;
};
