// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The selected photos as square tiles in rows of three, then the add tile. A long press
// picks a tile up; dropping it on another place exchanges the two.
//
// For the keyboard the group is one Tab stop, as list and grid widgets are: the arrows move
// between its tiles, Delete removes the photo, Ctrl with an arrow moves it, Enter opens it.
// Tab comes back to the tile it left.
FocusScope {
    id: imageGroup
    objectName: "imageGroup"
    required property HomePageState homeState
    required property real windowWidth

    readonly property int tileSize: homeState.tileSizeFor(windowWidth)
    readonly property int imageCount: homeState.images.count
    readonly property int itemCount: imageCount + (homeState.canAdd ? 1 : 0)
    property int dragIndex: -1
    property point dragPoint
    // The tile the keyboard is on (the add tile is the one after the photos).
    property int currentIndex: 0
    // Once the page scrolls under the wheel, the rest of that gesture scrolls the page
    // whatever tile slides under the pointer, as browsers latch scrolling; the gesture ends
    // when the wheel has rested this long.
    readonly property bool pageWheelLatched: wheelLatch.running
    function notePageWheel() {
        if (wheelLatch.running)
            wheelLatch.restart();
    }
    function notePageScrolled() {
        wheelLatch.restart();
    }
    Timer {
        id: wheelLatch
        interval: 300
    }

    activeFocusOnTab: true
    onItemCountChanged: currentIndex = Math.max(0, Math.min(currentIndex, itemCount - 1))

    function tileAt(index) {
        return index < imageCount ? tiles.itemAt(index) : index === imageCount && homeState.canAdd ? addTile : null;
    }
    // Puts the keyboard on the tile at `index`, when there is one.
    function focusTile(index) {
        if (index < 0 || index >= itemCount)
            return false;
        currentIndex = index;
        const tile = tileAt(index);
        if (tile && activeFocus)
            tile.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }
    function removeCurrent() {
        if (currentIndex >= imageCount)
            return;
        const index = currentIndex;
        homeState.removeImage(index);
        // The tile that took the removed one's place (or the one before the end) keeps the
        // keyboard, so that Delete can go on removing.
        Qt.callLater(() => focusTile(Math.min(index, itemCount - 1)));
    }

    Keys.onPressed: event => {
        const step = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1
                   : event.key === Qt.Key_Up ? -3 : event.key === Qt.Key_Down ? 3 : 0;
        if (event.modifiers & Qt.ControlModifier) {
            event.accepted = moveByKey(currentIndex, event.key);
            return;
        }
        if (step !== 0) {
            // At an edge the key stays here rather than leaving the group.
            focusTile(currentIndex + step);
            event.accepted = true;
        } else if (event.key === Qt.Key_Home) {
            event.accepted = focusTile(0);
        } else if (event.key === Qt.Key_End) {
            event.accepted = focusTile(itemCount - 1);
        } else if (event.key === Qt.Key_Delete) {
            removeCurrent();
            event.accepted = true;
        }
    }

    // Asks the page to bring this part of the group into view (the dragged tile).
    signal revealRequested(rect area)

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
        exchange(source, target);
    }
    function tilePosition(index) {
        return Qt.point((index % 3) * (tileSize + grid.columnSpacing), Math.floor(index / 3) * (tileSize + grid.rowSpacing));
    }
    // Exchanges two photos; both tiles then slide from their old places to the new ones.
    function exchange(source, target) {
        if (source < 0 || target < 0 || source === target || source >= imageCount || target >= imageCount)
            return false;
        homeState.reorderImages(source, target);
        const from = tilePosition(source);
        const to = tilePosition(target);
        tiles.itemAt(target).slideFrom(from.x - to.x, from.y - to.y);
        tiles.itemAt(source).slideFrom(to.x - from.x, to.y - from.y);
        currentIndex = target;
        tiles.itemAt(target).forceActiveFocus();
        return true;
    }
    // Ctrl+arrow moves a photo by one place, the keyboard's way of dragging it.
    function moveByKey(index, key) {
        const step = key === Qt.Key_Left ? -1 : key === Qt.Key_Right ? 1 : key === Qt.Key_Up ? -3 : key === Qt.Key_Down ? 3 : 0;
        return step !== 0 && exchange(index, index + step);
    }

    onDragPointChanged: if (dragIndex >= 0)
        revealRequested(Qt.rect(dragPoint.x - tileSize / 2, dragPoint.y - tileSize / 2, tileSize, tileSize))

    Grid {
        id: grid
        columns: 3
        columnSpacing: 8
        rowSpacing: 4
        // A lone add tile sits in the middle.
        x: imageGroup.imageCount === 0 ? (imageGroup.width - imageGroup.tileSize) / 2 : 0

        Repeater {
            id: tiles
            model: imageGroup.homeState.images
            delegate: ImageTile {
                id: imageTile
                required property int index
                required property string path
                required property string name
                // thumbnailRoot, naturalSize and errorText come from the model by their names.
                group: imageGroup // qmllint disable unqualified
                tileIndex: index
                imagePath: path
                imageName: name

                function slideFrom(dx, dy) {
                    slide.x = dx;
                    slide.y = dy;
                    slideAnimation.restart();
                }
                transform: Translate {
                    id: slide
                }
                ParallelAnimation {
                    id: slideAnimation
                    NumberAnimation { target: slide; property: "x"; to: 0; duration: 200; easing.type: Easing.OutCubic }
                    NumberAnimation { target: slide; property: "y"; to: 0; duration: 200; easing.type: Easing.OutCubic }
                }
            }
        }
        AddTile {
            id: addTile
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
        color: AppTheme.current.dragGhost
        border.color: AppTheme.accent
        border.width: 2
    }
}
