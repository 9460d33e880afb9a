// SPDX-License-Identifier: MIT
#include "core/platform/preferred_locales.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

SystemPreferredLocales::SystemPreferredLocales(QObject *parent)
    : PreferredLocales(parent)
{
    // The toolkit tells the application object when the system locale changes.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QStringList SystemPreferredLocales::tags() const
{
    // The system's own tags may carry encodings, variants or extensions ("de_DE@euro");
    // rebuilding them from the toolkit's reading keeps only language, script and region.
    QStringList result;
    for (const QString &uiLanguage : QLocale::system().uiLanguages()) {
        const QLocale locale(uiLanguage);
        QStringList parts { QLocale::languageToCode(locale.language()) };
        if (locale.script() != QLocale::AnyScript)
            parts.append(QLocale::scriptToCode(locale.script()));
        if (locale.territory() != QLocale::AnyTerritory)
            parts.append(QLocale::territoryToCode(locale.territory()));
        result.append(parts.join(QLatin1Char('-')));
    }
    return result;
}

bool SystemPreferredLocales::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        emit changed();
    return PreferredLocales::eventFilter(watched, event);
}

FakePreferredLocales::FakePreferredLocales(const QStringList &tags, QObject *parent)
    : PreferredLocales(parent)
    , m_tags(tags)
{
}

void FakePreferredLocales::setTags(const QStringList &tags)
{
    m_tags = tags;
    emit changed();
}
