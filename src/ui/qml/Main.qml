// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The application root: themes, the home route, the route host for dialogs and sheets,
// and the loading overlay above everything.
ApplicationWindow {
    id: root
    objectName: "mainApp"
    width: 420
    height: 860
    visible: true
    title: Tr.t.appName

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.primary: "#2196F3"
    Material.accent: AppTheme.accent
    Material.background: AppTheme.current.windowBackground
    // Texts keep their nominal size whatever the platform's text-size setting.
    font.pixelSize: 14

    color: AppTheme.current.windowBackground
    Behavior on color {
        ColorAnimation { duration: 200 }
    }

    HomePage {
        anchors.fill: parent
    }

    RouteHost {
        popupParent: root.contentItem
    }

    LoadingOverlayLayer {}
}
