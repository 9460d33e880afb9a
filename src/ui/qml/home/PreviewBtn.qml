// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// The outlined Preview button, as wide as the page.
Button {
    id: button
    objectName: "previewBtn"
    text: Tr.t.homePage.preview
    implicitHeight: 48
    Accessible.name: text
    // A screen reader's Press (its role lists it once) comes here: Qt's own stops short of `clicked`.
    function accessiblePressAction() { clicked() }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    readonly property color tint: enabled ? AppTheme.accent : AppTheme.current.outlinedButtonDisabled

    background: Rectangle {
        radius: AppTheme.current.buttonRadius
        color: button.down ? AppTheme.current.outlinedButtonPressed : AppTheme.current.outlinedButtonBackground
        border.width: 1
        border.color: button.tint
    }
    contentItem: Text {
        text: button.text
        color: button.tint
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FocusRing {
        shown: button.visualFocus
        radius: AppTheme.current.buttonRadius + outset
    }
}
