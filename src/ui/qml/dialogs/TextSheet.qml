// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// A block of explanatory text that scrolls inside its sheet.
Flickable {
    id: sheet
    objectName: "textSheet"
    required property string text
    // The sheet explains what the info button beside the text field is named for.
    readonly property string routeTitle: Tr.t.accessibility.textTips

    implicitWidth: 400
    implicitHeight: label.implicitHeight + 32
    contentHeight: label.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollIndicator.vertical: ScrollIndicator {}

    Text {
        id: label
        objectName: "textSheetText"
        x: 20
        y: 8
        width: sheet.width - 40
        wrapMode: Text.Wrap
        font.pixelSize: 15
        color: AppTheme.current.dialogBody
        text: sheet.text
    }
}
