// SPDX-License-Identifier: MIT
import QtQuick

// Taps and the long press that picks a tile of the image group up, shared by every tile.
MouseArea {
    id: touch
    required property Item group
    required property int tileIndex
    signal tapped

    anchors.fill: parent
    pressAndHoldInterval: 500
    onClicked: tapped()
    onPressAndHold: mouse => {
        preventStealing = true;
        group.beginDrag(tileIndex, mapToItem(group, mouse.x, mouse.y));
    }
    onPositionChanged: mouse => {
        if (group.dragIndex === tileIndex)
            group.dragPoint = mapToItem(group, mouse.x, mouse.y);
    }
    onReleased: mouse => {
        preventStealing = false;
        if (group.dragIndex === tileIndex)
            group.endDrag(mapToItem(group, mouse.x, mouse.y));
    }
}
