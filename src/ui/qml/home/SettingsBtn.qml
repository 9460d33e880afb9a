// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// The blue gear that opens the settings sheet.
ToolButton {
    id: button
    required property RouteHost routes
    objectName: "settingsBtn"
    Accessible.name: Tr.t.homePage.settings
    function accessiblePressAction() { clicked() }
    icon.source: "qrc:/Quillmar/qml/icons/settings.svg"
    icon.color: AppTheme.accent
    icon.width: 24
    icon.height: 24
    onClicked: routes.openSettings()
    FocusRing {
        shown: button.visualFocus
        radius: height / 2
    }
}
