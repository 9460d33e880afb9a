// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The palette sheet: the colours by name, the current one highlighted.
Item {
    id: sheet
    objectName: "colorModal"
    // The colour shown as chosen.
    required property real value
    // The user took a colour; the caller decides what follows.
    signal selected(real value)
    readonly property string routeTitle: Tr.t.accessibility.selectColor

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
            // Bold, not semi-bold: the CJK fonts have no semi-bold face, and a Chinese title
            // fell back to the regular one (the Latin font draws both weights alike).
            font.weight: Font.Bold
            color: AppTheme.current.text
            // The same English title in every language; screen readers hear the list's
            // name in the current one.
            text: "Select a color"
        }
        ToolButton {
            objectName: "colorModalClose"
            Layout.rightMargin: 8
            Accessible.name: Tr.t.accessibility.close
            function accessiblePressAction() { clicked() }
            icon.source: "qrc:/Quillmar/qml/icons/close.svg"
            icon.color: AppTheme.current.secondaryIcon
            icon.width: 18
            icon.height: 18
            onClicked: AppNavigator.pop()
            FocusRing {
                shown: parent.visualFocus
            }
        }
    }
    Rectangle {
        id: hairline
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: AppTheme.current.sheetDivider
    }
    // One Tab stop: Up and Down move through the colours, Enter or Space takes one.
    ListView {
        id: list
        objectName: "colorList"
        anchors.top: hairline.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: ColorPalette.entries
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        currentIndex: Math.max(0, ColorPalette.entries.findIndex(entry => entry.value === sheet.value)) // qmllint disable type
        Accessible.role: Accessible.List
        Accessible.name: Tr.t.accessibility.selectColor
        Keys.onReturnPressed: (currentItem as ItemDelegate).clicked()
        Keys.onEnterPressed: (currentItem as ItemDelegate).clicked()
        Keys.onSpacePressed: (currentItem as ItemDelegate).clicked()

        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            readonly property bool selected: modelData.value === sheet.value
            objectName: "colorRow_" + modelData.englishName
            width: ListView.view.width
            height: 48
            text: modelData.name
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.RadioButton
            Accessible.name: text
            Accessible.checkable: true
            Accessible.checked: selected
            // Qt gives a delegate the list-item role, which lists no Press of its own.
            Accessible.onPressAction: clicked()
            background: Rectangle {
                color: row.selected ? AppTheme.highlight : row.down ? AppTheme.current.pressedTint : "transparent"
                FocusRing {
                    // Only for keyboard users: the list takes the focus when the sheet opens,
                    // and a sheet opened by a tap shows no ring.
                    shown: row.ListView.view.activeFocus && row.ListView.isCurrentItem && InputModality.keyboard
                    outset: -2
                }
            }
            contentItem: Text {
                leftPadding: 8
                text: row.text
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                color: row.selected ? AppTheme.accent : AppTheme.current.text
            }
            onClicked: sheet.selected(row.modelData.value) // qmllint disable unqualified
        }
    }
}
