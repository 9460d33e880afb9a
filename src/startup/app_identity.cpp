// SPDX-License-Identifier: MIT
#include "startup/app_identity.h"

#include <QGuiApplication>
#include <QIcon>

void applyAppIdentity()
{
    const QString id = QStringLiteral(QUILLMAR_APP_ID);
    // The desktop shell matches the window to its entry by this name (Wayland's app id).
    QGuiApplication::setDesktopFileName(id);
    // The installed icon theme first, so that a theme can restyle it; the built-in copy
    // serves when the app runs from its build folder.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(id, QIcon(QStringLiteral(":/icons/%1.svg").arg(id))));
}
