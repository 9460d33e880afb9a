// SPDX-License-Identifier: MIT
import QtQuick

// One gallery page: the image fitted whole at first, then zoomed and panned freely.
Flickable {
    id: page
    required property url modelData
    property real zoom: 1.0
    readonly property real fitScale: image.implicitWidth > 0
                                     ? Math.min(width / image.implicitWidth, height / image.implicitHeight) : 1

    objectName: "galleryPage"
    clip: true
    // Pages swipe sideways until the image is zoomed in; then dragging pans it.
    interactive: zoom > 1.0
    contentWidth: Math.max(width, image.width)
    contentHeight: Math.max(height, image.height)
    boundsBehavior: Flickable.StopAtBounds

    function zoomTo(newScale, center) {
        const clamped = Math.max(0.05, newScale);
        const ratio = clamped / zoom;
        zoom = clamped;
        contentX = Math.max(0, (contentX + center.x) * ratio - center.x);
        contentY = Math.max(0, (contentY + center.y) * ratio - center.y);
    }

    Image {
        id: image
        objectName: "galleryImage"
        source: page.modelData
        asynchronous: true
        smooth: true
        width: implicitWidth * page.fitScale * page.zoom
        height: implicitHeight * page.fitScale * page.zoom
        x: Math.max(0, (page.contentWidth - width) / 2)
        y: Math.max(0, (page.contentHeight - height) / 2)
    }

    PinchHandler {
        property real zoomAtStart: 1.0
        target: null
        onActiveChanged: if (active) zoomAtStart = page.zoom
        onScaleChanged: if (active) page.zoomTo(zoomAtStart * scale, centroid.position)
    }
    TapHandler {
        onDoubleTapped: eventPoint => page.zoomTo(page.zoom > 1.0 ? 1.0 : 2.5, eventPoint.position)
    }
    WheelHandler {
        acceptedModifiers: Qt.NoModifier | Qt.ControlModifier
        onWheel: event => page.zoomTo(page.zoom * Math.pow(1.0015, event.angleDelta.y), event.point.position)
    }
}
