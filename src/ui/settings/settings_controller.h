// SPDX-License-Identifier: MIT
#pragma once

#include "engine/encode/output_format.h"
#include "ui/settings/remembered_choices.h"

#include <QJsonValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class JsonContainer;
class LocaleSettings;
class QQmlEngine;
class QJSEngine;

// The one home of the user's settings, one property each, for C++ and QML alike:
//   the remembered choices  one line each in remembered_choices.h; read when the registry
//                           builds this object, stored on every switch
//   consentAnswered         the preferences store, read through on every access
//   language                LocaleSettings; a choice for this run only, never stored
// A store that is missing or damaged reads as the defaults and never stops the app.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool consentAnswered READ consentAnswered NOTIFY consentAnsweredChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)

// The setter stores even an unchanged value: the files then hold what the screen shows.
#define QUILLMAR_DECLARE_CHOICE(Type, property, setter, store, key, fallback)                                          \
    Q_PROPERTY(Type property READ property WRITE setter NOTIFY property##Changed)                                      \
public:                                                                                                                \
    Type property() const { return m_##property; }                                                                     \
    Q_INVOKABLE void setter(Type value)                                                                                \
    {                                                                                                                  \
        change(m_##property, value, &SettingsController::property##Changed);                                           \
        writeStored(store, QStringLiteral(key), storedChoiceText(value));                                              \
    }                                                                                                                  \
    Q_SIGNAL void property##Changed();                                                                                 \
                                                                                                                       \
private:                                                                                                               \
    Type m_##property = fallback;

    QUILLMAR_REMEMBERED_CHOICES(QUILLMAR_DECLARE_CHOICE)
#undef QUILLMAR_DECLARE_CHOICE

public:
    SettingsController(JsonContainer &container, LocaleSettings &locale);

    static SettingsController *create(QQmlEngine *, QJSEngine *);
    // The registered instance, built on its first lookup.
    static SettingsController &instance();
    static void registerLazily();

    void onInit();

    // What the Save job encodes with: the chosen format at its default quality, and the
    // chosen size.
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
    void consentAnsweredChanged();
    void languageChanged();

private:
    template <class Value> void change(Value &member, Value value, void (SettingsController::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    QJsonValue readStored(ChoiceStore store, const QString &key);
    void writeStored(ChoiceStore store, const QString &key, const QString &text);

    JsonContainer &m_container;
    LocaleSettings &m_locale;
};
