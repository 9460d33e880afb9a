// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The tile that adds photos; it takes part in dragging like the photos do.
Rectangle {
    id: tile
    // The ImageGroup; not typed as one, since the group and its tiles would then need each other to load.
    required property var group
    readonly property int tileIndex: group.imageCount

    objectName: "addTile"
    width: group.tileSize
    height: group.tileSize
    opacity: group.dragIndex === tileIndex ? 0.2 : 1.0
    radius: 8
    border.width: 1
    border.color: AppTheme.border
    color: AppTheme.current.addTileBackground
    focus: group.currentIndex === tileIndex
    onActiveFocusChanged: if (activeFocus) group.currentIndex = tileIndex
    Accessible.role: Accessible.Button
    Accessible.name: Tr.t.accessibility.addPhotos
    function accessiblePressAction() { group.homeState.pickImages() }
    Keys.onReturnPressed: group.homeState.pickImages()
    Keys.onEnterPressed: group.homeState.pickImages()
    Keys.onSpacePressed: group.homeState.pickImages()

    // The pressed feedback of the toolkit's buttons, kept simple.
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: touch.pressed ? AppTheme.current.tilePressed : "transparent"
    }
    SvgIcon {
        anchors.centerIn: parent
        name: "add"
        size: 32
        color: AppTheme.current.addTileIcon
    }

    FocusRing {
        shown: tile.activeFocus && InputModality.keyboard
    }

    TileTouch {
        id: touch
        group: tile.group
        tileIndex: tile.tileIndex
        onTapped: tile.group.homeState.pickImages()
    }
}
