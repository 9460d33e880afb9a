// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Quillmar

// The application root: themes, the home route, the route host for dialogs and sheets,
// and the loading overlay above everything.
ApplicationWindow {
    id: root
    objectName: "mainApp"
    // A phone-like column, shrunk to what the screen has room for at any scale factor;
    // the frame and title bar need some of the available height too.
    width: Math.min(420, Screen.desktopAvailableWidth)
    height: Math.min(860, Screen.desktopAvailableHeight - 48)
    visible: true
    title: Tr.t.appName

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.primary: AppTheme.current.primary
    Material.accent: AppTheme.accent
    Material.background: AppTheme.current.windowBackground
    Material.foreground: AppTheme.current.text
    // Texts keep their nominal size whatever the platform's text-size setting.
    font.pixelSize: 14

    color: AppTheme.current.windowBackground

    HomePage {
        anchors.fill: parent
        routes: routeHost
    }

    RouteHost {
        id: routeHost
        popupParent: root.contentItem
    }

    LoadingOverlayLayer {}
}
