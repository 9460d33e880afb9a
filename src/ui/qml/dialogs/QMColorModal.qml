// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The palette sheet: the colours by name, the current one highlighted.
Item {
    id: sheet
    objectName: "colorModal"
    property int routeId
    property var value

    implicitWidth: 400
    implicitHeight: Math.min(400, header.height + 1 + list.contentHeight)

    RowLayout {
        id: header
        width: parent.width
        height: 52
        Text {
            objectName: "colorModalTitle"
            Layout.leftMargin: 20
            Layout.fillWidth: true
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: AppTheme.current.text
            text: "Select a color"
        }
        ToolButton {
            objectName: "colorModalClose"
            Layout.rightMargin: 8
            Accessible.name: "Close"
            icon.source: "qrc:/Quillmar/qml/icons/close.svg"
            icon.color: AppTheme.isDark ? "#BBBBBB" : "#757575"
            icon.width: 18
            icon.height: 18
            onClicked: AppNavigator.pop()
        }
    }
    Rectangle {
        id: hairline
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: AppTheme.isDark ? "#44FFFFFF" : "#E0E0E0"
    }
    ListView {
        id: list
        anchors.top: hairline.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: ColorPalette.entries
        delegate: ItemDelegate {
            id: row
            required property var modelData
            readonly property bool selected: modelData.value === sheet.value
            objectName: "colorRow_" + modelData.englishName
            width: ListView.view.width
            height: 48
            text: modelData.name
            Accessible.name: text
            Accessible.checked: selected
            background: Rectangle {
                color: row.selected ? AppTheme.highlight : row.down ? "#14000000" : "transparent"
            }
            contentItem: Text {
                leftPadding: 8
                text: row.text
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                color: row.selected ? AppTheme.accent : AppTheme.current.text
            }
            onClicked: AppNavigator.invoke(sheet.routeId, "onSelected", modelData.value)
        }
    }
}
