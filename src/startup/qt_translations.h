// SPDX-License-Identifier: MIT
#pragma once

#include "texts/app_locale.h"

#include <QObject>
#include <QTranslator>

class LocaleSettings;

// Qt's own texts (standard buttons, the file and folder dialogs, text field menus) in the
// app's language, from the catalogues the system's Qt ships (on Debian the package
// qt6-translations-l10n). Follows every change of the current locale; without a catalogue
// for a language Qt's texts stay English and the app carries on.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    // Needs the application object; loads the catalogue of the current locale at once.
    explicit QtTranslations(LocaleSettings &settings, QObject *parent = nullptr);
    ~QtTranslations() override;

    // Where Qt's catalogues are looked for.
    static QString catalogueDirectory();

private:
    void apply(AppLocale locale);

    QTranslator m_translator;
    bool m_installed = false;
};
