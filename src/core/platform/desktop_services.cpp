// SPDX-License-Identifier: MIT
#include "core/platform/desktop_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

// Connects the app to the desktop: links and the settings folder are opened through
// QDesktopServices, while PaletteSystemAppearance turns application palette and theme events into
// a dark flag and emits changed when it flips.
bool DesktopUrlOpener::canLaunch(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool DesktopUrlOpener::launch(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool DesktopAppSettingsOpener::openAppSettings()
{
    const QString settingsFile = QSettings().fileName();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(settingsFile).absolutePath()));
}

PaletteSystemAppearance::PaletteSystemAppearance()
{
    // Reads the palette at once, since events only tell of later changes.
    refresh();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool PaletteSystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        refresh();
    // False lets the event go on to the application.
    return false;
}

void PaletteSystemAppearance::refresh()
{
    bool dark = false;
    // Without a QGuiApplication there is no palette to ask, so the result is light. Lightness runs
    // from 0 to 255: 127 counts as dark, 128 as light.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark != m_dark) {
        m_dark = dark;
        emit changed();
    }
}
