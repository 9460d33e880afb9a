// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// One settings row: the label on the left, the trailing control on the right. Only the
// control takes taps; the label is plain text.
Item {
    id: row
    property string title
    property Component trailing
    property bool showDivider

    implicitHeight: 48

    Text {
        objectName: row.objectName ? row.objectName + "Label" : ""
        anchors.left: parent.left
        anchors.right: control.left
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 15
        color: AppTheme.current.text
        text: row.title
    }
    Loader {
        id: control
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: row.trailing
    }
    Rectangle {
        visible: row.showDivider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.current.listDivider
    }
}
