// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// The filled Save button, as wide as the page.
Button {
    id: button
    objectName: "saveBtn"
    text: Tr.t.homePage.save
    implicitHeight: 48
    Accessible.name: text
    // A screen reader's Press (its role lists it once) comes here: Qt's own stops short of `clicked`.
    function accessiblePressAction() { clicked() }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: AppTheme.current.buttonRadius
        color: !button.enabled ? AppTheme.current.filledButtonDisabled
            : button.down ? AppTheme.current.filledButtonPressed : AppTheme.accent
    }
    contentItem: Text {
        text: button.text
        color: button.enabled ? AppTheme.current.onAccent : AppTheme.current.filledButtonDisabledText
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FocusRing {
        shown: button.visualFocus
        radius: AppTheme.current.buttonRadius + outset
    }
}
