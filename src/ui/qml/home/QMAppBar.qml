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
    property bool isDark: AppTheme.isDark
    default property alias actions: actionRow.data

    height: 56
    background: Rectangle {
        color: AppTheme.current.appBarBackground
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: bar.isDark ? "#333333" : "#E0E0E0"
        }
    }

    Text {
        objectName: "appBarTitle"
        anchors.centerIn: parent
        font.pixelSize: 18
        font.weight: Font.Medium
        color: bar.isDark ? "white" : "black"
        text: bar.title
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
