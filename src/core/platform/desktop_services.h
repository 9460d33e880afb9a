// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/platform_services.h"

class DesktopUrlOpener final : public UrlOpener {
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url) override;
};

// Desktops have no per-app settings page; the nearest equivalent is the folder that
// holds the app's settings, opened in the file manager.
class DesktopAppSettingsOpener final : public AppSettingsOpener {
public:
    bool openAppSettings() override;
};

// Follows the application palette: a dark window colour means a dark system appearance.
// Qt 6.4 has no colour-scheme query, so palette and theme change events are watched.
class PaletteSystemAppearance final : public SystemAppearance {
public:
    PaletteSystemAppearance();
    bool isDark() const override { return m_dark; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    bool m_dark = false;
};

// Desktop builds ask nothing: access to files is never withheld there.
class DesktopPermissionChecker final : public PermissionChecker {
public:
    Permissions check() override { return Permissions::none; }
};
