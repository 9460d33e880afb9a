// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The labelled frame of a form control: label line (required mark, info button), then the control.
ColumnLayout {
    id: frame
    property string label
    property bool isRequired: false
    property bool showTips: false
    property string tipsAccessibleName: label
    default property alias content: holder.data
    // Where the label's text ends, from the frame's left edge.
    readonly property real labelEnd: labelText.x + labelText.contentWidth
    signal tipsTapped

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 0

        Text {
            objectName: "requiredMark"
            visible: frame.isRequired
            Layout.alignment: Qt.AlignTop
            font.pixelSize: 15
            color: AppTheme.error
            text: "*"
        }
        Text {
            id: labelText
            objectName: "formItemLabel"
            Layout.fillWidth: !frame.showTips
            Layout.maximumWidth: frame.width - (frame.showTips ? 28 : 0) - (frame.isRequired ? 10 : 0)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 15
            color: AppTheme.current.text
            text: frame.label
        }
        ToolButton {
            id: infoButton
            objectName: "infoButton"
            visible: frame.showTips
            padding: 0
            implicitWidth: 24
            implicitHeight: 24
            Accessible.name: frame.tipsAccessibleName
            function accessiblePressAction() { clicked() }
            contentItem: SvgIcon {
                name: "info"
                size: 18
                color: AppTheme.accent
            }
            background: Item {
                FocusRing {
                    shown: infoButton.visualFocus
                    radius: height / 2
                }
            }
            onClicked: frame.tipsTapped()
        }
        Item {
            Layout.fillWidth: frame.showTips
        }
    }

    ColumnLayout {
        id: holder
        Layout.fillWidth: true
        spacing: 4
    }
}
