// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The phone's top bar: centred title, actions at the end, flat with a hairline below.
ToolBar {
    id: bar
    objectName: "appBar"
    property string title
    default property alias actions: actionRow.data

    height: 56
    background: Rectangle {
        color: AppTheme.current.appBarBackground
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: AppTheme.current.appBarDivider
        }
    }

    Text {
        objectName: "appBarTitle"
        anchors.centerIn: parent
        font.pixelSize: 18
        font.weight: Font.Medium
        color: AppTheme.current.appBarTitle
        text: bar.title
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
