// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The selected photos as square tiles in rows of three, then the add tile. A long press
// picks a tile up; dropping it on another place exchanges the two.
Item {
    id: imageGroup
    objectName: "imageGroup"
    required property HomePageState homeState
    required property real windowWidth

    readonly property int tileSize: homeState.tileSizeFor(windowWidth)
    readonly property int imageCount: homeState.images.count
    readonly property int itemCount: imageCount + (homeState.canAdd ? 1 : 0)
    property int dragIndex: -1
    property point dragPoint

    implicitHeight: grid.implicitHeight

    function indexAt(point) {
        const column = Math.floor(point.x / (tileSize + grid.columnSpacing));
        const row = Math.floor(point.y / (tileSize + grid.rowSpacing));
        if (point.x < 0 || point.y < 0 || column > 2)
            return -1;
        const index = row * 3 + column;
        return index < itemCount ? index : -1;
    }
    function beginDrag(index, point) {
        dragIndex = index;
        dragPoint = point;
    }
    function endDrag(point) {
        const target = indexAt(point);
        const source = dragIndex;
        dragIndex = -1;
        if (target >= 0 && target !== source)
            homeState.reorderImages(source, target);
    }

    Grid {
        id: grid
        columns: 3
        columnSpacing: 8
        rowSpacing: 4
        // A lone add tile sits in the middle.
        x: imageGroup.imageCount === 0 ? (imageGroup.width - imageGroup.tileSize) / 2 : 0

        Repeater {
            model: imageGroup.homeState.images
            delegate: ImageTile {
                required property int index
                required property string path
                required property string name
                // imageKey, naturalSize and errorText come from the model by their names.
                group: imageGroup
                tileIndex: index
                imagePath: path
                imageName: name
            }
        }
        AddTile {
            group: imageGroup
            visible: imageGroup.homeState.canAdd
        }
    }

    // The floating copy that follows the pointer while a tile is dragged.
    Rectangle {
        objectName: "dragProxy"
        visible: imageGroup.dragIndex >= 0
        width: imageGroup.tileSize
        height: imageGroup.tileSize
        x: imageGroup.dragPoint.x - width / 2
        y: imageGroup.dragPoint.y - height / 2
        z: 10
        radius: 6
        opacity: 0.85
        color: "#331E90FF"
        border.color: AppTheme.accent
        border.width: 2
    }
}
