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
    // The bus's press action would otherwise stop short of `clicked`.
    Accessible.onPressAction: clicked()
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
