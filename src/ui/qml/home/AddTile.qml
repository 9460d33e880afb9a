import QtQuick
import QtQuick.Controls
import Quillmar

// The tile that adds photos; it takes part in dragging like the photos do.
AbstractButton {
    id: tile
    required property Item group
    readonly property int tileIndex: group.imageCount

    objectName: "addTile"
    width: group.tileSize
    height: group.tileSize
    opacity: group.dragIndex === tileIndex ? 0.2 : 1.0
    focusPolicy: Qt.StrongFocus
    Accessible.name: "Add images"
    onClicked: group.homeState.pickImages()
    onPressAndHold: group.beginDrag(tileIndex, Qt.point(x + width / 2, y + height / 2))
    onReleased: {
        if (group.dragIndex === tileIndex)
            group.endDrag(Qt.point(x + width / 2, y + height / 2));
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 8
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? AppTheme.accent : AppTheme.border
        color: AppTheme.isDark ? "#33FFFFFF" : "#FAFAFA"
        // The pressed ripple of the toolkit's buttons, kept simple.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: tile.pressed ? "#221E90FF" : "transparent"
        }
    }
    contentItem: Item {
        SvgIcon {
            anchors.centerIn: parent
            name: "add"
            size: 32
            color: AppTheme.isDark ? "#BBBBBB" : "#9E9E9E"
        }
    }
}
