// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// A photo at one image pixel per pixel, scrolled inside its tile by the wheel. Only the
// part around the view is decoded (NaturalSizeRegion says which); when the view scrolls
// out of it, a part around the new view is decoded. The part on display stays until the
// next one is ready, so scrolling never shows a blank tile.
Item {
    id: view
    objectName: "naturalSizeView"
    required property string thumbnailRoot
    required property size naturalSize
    property bool active: true
    // The page is being scrolled by the wheel: this gesture's wheel goes on to the page.
    property bool pageWheelLatched: false
    // A wheel step was left to the page.
    signal wheelPassedOn
    readonly property bool failed: partA.status === Image.Error || partB.status === Image.Error
    readonly property alias contentX: flick.contentX
    readonly property alias contentY: flick.contentY
    property int shownPart: 0 // 0: none yet, 1: partA, 2: partB

    function viewRect() {
        return Qt.rect(flick.contentX, flick.contentY, width, height);
    }
    function refresh(resized) {
        if (!active || width <= 0 || height <= 0)
            return;
        const shown = shownPart === 1 ? partA : shownPart === 2 ? partB : null;
        const pending = shownPart === 1 ? partB : partA;
        const area = viewRect();
        if (shown && shown.status === Image.Ready && NaturalSizeRegion.covers(shown.region, area, naturalSize))
            return;
        // While scrolling, the part under way finishes first, so that steady scrolling still
        // shows new parts. After a resize a part under way for the old size is replaced at
        // once: finishing it first would only show it short of the tile.
        if (pending.status === Image.Loading && pending.covering
            && (!resized || NaturalSizeRegion.covers(pending.region, area, naturalSize)))
            return;
        pending.region = NaturalSizeRegion.around(area, naturalSize);
    }
    // Scrolls by a wheel step; answers false when the view is already at that edge, so
    // that the page scrolls instead.
    function scrollBy(dx, dy) {
        const maxX = Math.max(0, naturalSize.width - width);
        const maxY = Math.max(0, naturalSize.height - height);
        const x = Math.max(0, Math.min(maxX, flick.contentX + dx));
        const y = Math.max(0, Math.min(maxY, flick.contentY + dy));
        if (x === flick.contentX && y === flick.contentY)
            return false;
        flick.contentX = x;
        flick.contentY = y;
        return true;
    }

    component Part: Image {
        required property string thumbnailRoot
        property rect region: Qt.rect(0, 0, 0, 0)
        readonly property bool covering: region.width > 0
        x: region.x
        y: region.y
        // The size in logical pixels, one per photo pixel, whatever the screen's scale: left
        // to itself an Image from a provider takes the window's device pixel ratio for its
        // picture's own, and drew a scaled screen's part at a fraction of its size.
        width: region.width
        height: region.height
        source: covering ? thumbnailRoot + "region/" + region.x + "," + region.y + "," + region.width + "," + region.height : ""
        asynchronous: true
        cache: false
    }

    onWidthChanged: refresh(true)
    onHeightChanged: refresh(true)
    onActiveChanged: refresh(false)
    onThumbnailRootChanged: {
        shownPart = 0;
        partA.region = Qt.rect(0, 0, 0, 0);
        partB.region = Qt.rect(0, 0, 0, 0);
        flick.contentX = 0;
        flick.contentY = 0;
        refresh(false);
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: view.naturalSize.width
        contentHeight: view.naturalSize.height
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
        onContentXChanged: view.refresh(false)
        onContentYChanged: view.refresh(false)

        Part {
            id: partA
            thumbnailRoot: view.thumbnailRoot
            objectName: "thumbnailPartA"
            visible: view.shownPart === 1
            onStatusChanged: if (status === Image.Ready) { view.shownPart = 1; partB.region = Qt.rect(0, 0, 0, 0); view.refresh(false); }
        }
        Part {
            id: partB
            thumbnailRoot: view.thumbnailRoot
            objectName: "thumbnailPartB"
            visible: view.shownPart === 2
            onStatusChanged: if (status === Image.Ready) { view.shownPart = 2; partA.region = Qt.rect(0, 0, 0, 0); view.refresh(false); }
        }
    }

    // Only the wheel: taps and long presses belong to the tile.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            // Without pixel deltas a notch (120) moves 60 pixels, as lists do.
            const dx = wheel.pixelDelta.x !== 0 ? -wheel.pixelDelta.x : -wheel.angleDelta.x / 2;
            const dy = wheel.pixelDelta.y !== 0 ? -wheel.pixelDelta.y : -wheel.angleDelta.y / 2;
            wheel.accepted = !view.pageWheelLatched && view.scrollBy(dx, dy);
            if (!wheel.accepted)
                view.wheelPassedOn();
        }
    }
}
