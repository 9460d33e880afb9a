// SPDX-License-Identifier: MIT
#include "startup/qt_translations.h"

#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

// Keeps one translator in step with the app's locale. The constructor applies the current locale,
// then connects later changes to the same function, which takes the old catalogue out before
// loading the next. m_installed tells it and the destructor whether there is a translator to
// remove.
QtTranslations::QtTranslations(LocaleSettings &settings, QObject *parent)
    : QObject(parent)
{
    apply(settings.currentLocale());
    connect(&settings, &LocaleSettings::localeChanged, this, &QtTranslations::apply);
}

QtTranslations::~QtTranslations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QString QtTranslations::catalogueDirectory() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

void QtTranslations::apply(AppLocale locale)
{
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    // Qt's source texts are English: English needs no catalogue.
    if (locale == AppLocale::en)
        return;
    // "qt_it.qm" names the catalogues of every Qt module ("qtbase_it.qm", ...) and loads them.
    const QLocale qtLocale(appLocaleLanguageCode(locale));
    // If this fails, the old catalogue is already out, so Qt's texts turn English instead of
    // staying in the previous language.
    if (!m_translator.load(qtLocale, QStringLiteral("qt"), QStringLiteral("_"), catalogueDirectory())) {
        printWarningLog(QStringLiteral("no Qt translations for: ") + qtLocale.name());
        return;
    }
    m_installed = QCoreApplication::installTranslator(&m_translator);
}
