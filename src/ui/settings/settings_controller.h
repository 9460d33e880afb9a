// SPDX-License-Identifier: MIT
#pragma once

#include "core/settings/theme_mode.h"
#include "engine/encode/output_format.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class JsonContainer;
class LocaleSettings;
class QQmlEngine;
class QJSEngine;

// The one home of the user's settings, one property each, for C++ and QML alike. Each
// property reads and writes the store it has always had, under the same key, so that what
// an earlier version remembered still applies:
//   themeMode, saveFormat   the theme container (read when the registry builds this object)
//   consentAnswered         the preferences store, read through on every access
//   language                LocaleSettings; a choice for this run only, never stored
// A store that is missing or damaged reads as the defaults and never stops the app.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode themeMode READ themeMode WRITE switchThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(SaveFormat saveFormat READ saveFormat WRITE switchSaveFormat NOTIFY saveFormatChanged)
    Q_PROPERTY(bool consentAnswered READ consentAnswered NOTIFY consentAnsweredChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)

public:
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)
    // The file format Save writes: lossless PNG (the default) or much smaller JPEG.
    enum SaveFormat { Png, Jpeg };
    Q_ENUM(SaveFormat)

    SettingsController(JsonContainer &container, LocaleSettings &locale);

    static SettingsController *create(QQmlEngine *, QJSEngine *);
    // The registered instance, built on its first lookup.
    static SettingsController &instance();
    static void registerLazily();

    void onInit();

    Mode themeMode() const { return m_themeMode; }
    Q_INVOKABLE void switchThemeMode(SettingsController::Mode mode);
    static ThemeMode toThemeMode(Mode mode);

    SaveFormat saveFormat() const { return m_saveFormat; }
    Q_INVOKABLE void switchSaveFormat(SettingsController::SaveFormat format);
    // What the Save job encodes with: the chosen format at its default quality.
    OutputFormat outputFormat() const;

    // Whether the consent dialog has been answered, either way. A store that cannot answer
    // counts as "not answered": asking again is the safe side.
    bool consentAnswered() const;
    // Only the answer's presence is read back; the value is kept for the record.
    Q_INVOKABLE void answerConsent(bool agreed);

    // The code of the current language ("en", "it", "zh").
    QString language() const;
    // A tag such as "it"; the device's language is no longer followed. Empty is no choice.
    void setLanguage(const QString &code);

signals:
    void themeModeChanged();
    void saveFormatChanged();
    void consentAnsweredChanged();
    void languageChanged();

private:
    template <class Value> void change(Value &member, Value value, void (SettingsController::*changed)());

    JsonContainer &m_container;
    LocaleSettings &m_locale;
    Mode m_themeMode = System;
    SaveFormat m_saveFormat = Png;
};
