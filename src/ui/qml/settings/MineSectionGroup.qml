// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// A titled, rounded group of settings rows with an optional note under it.
Column {
    id: group
    property string title
    property string description
    default property list<MineSectionModel> items

    readonly property color noteColor: AppTheme.current.noteText

    spacing: 6

    Text {
        objectName: group.objectName ? group.objectName + "Title" : ""
        visible: !MineSection.isBlank(group.title)
        x: 16
        width: group.width - 32
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: group.noteColor
        text: group.title
    }
    Rectangle {
        width: group.width
        height: rows.implicitHeight
        radius: 10
        color: AppTheme.current.settingsGroupBackground

        Column {
            id: rows
            width: parent.width
            Repeater {
                model: group.items
                delegate: MineSectionItem {
                    required property int index
                    required property MineSectionModel modelData
                    width: parent.width
                    objectName: modelData.objectName
                    visible: modelData.shown
                    title: modelData.title
                    trailing: modelData.trailing
                    // Between rows shown only.
                    showDivider: index < group.items.length - 1 && group.items[index + 1].shown // qmllint disable unqualified
                }
            }
        }
    }
    Text {
        objectName: group.objectName ? group.objectName + "Description" : ""
        visible: !MineSection.isBlank(group.description)
        x: 16
        width: group.width - 32
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: group.noteColor
        text: group.description
    }
}
