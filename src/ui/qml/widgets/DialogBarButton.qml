// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// A flat caption button of a dialog's bottom bar.
AbstractButton {
    id: button
    property color textColor
    implicitHeight: 48
    Accessible.name: text
    // A screen reader's Press (its role lists it once) comes here: Qt's own stops short of `clicked`.
    function accessiblePressAction() { clicked() }
    focusPolicy: Qt.StrongFocus
    background: Rectangle {
        color: button.pressed ? AppTheme.current.pressedTint : button.visualFocus ? AppTheme.current.focusTint : "transparent"
    }
    contentItem: Text {
        text: button.text
        color: button.textColor
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // Inside the dialog's edge, which clips what lies outside it.
    FocusRing {
        shown: button.visualFocus
        outset: -2
    }
}
