// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// One gallery page: the image fitted whole at first, then zoomed about the pointer
// (double click, Ctrl+wheel, pinch) and panned by dragging or with the wheel.
Flickable {
    id: page
    required property url modelData
    required property size pictureBound
    required property int index
    property int count
    // A preview's actions: the photo can then be pulled out of the window as a file.
    property GalleryActions actions: null

    Accessible.role: Accessible.Graphic
    Accessible.name: Tr.t.accessibility.galleryPage.arg(index + 1).arg(count)
    property real zoom: 1.0
    readonly property bool zoomed: zoom > 1.0
    readonly property real fitScale: image.implicitWidth > 0
                                     ? Math.min(width / image.implicitWidth, height / image.implicitHeight) : 1

    objectName: "galleryPage"
    clip: true
    // Until the image is zoomed in, drags swipe between pages.
    interactive: zoomed
    contentWidth: Math.max(width, image.width)
    contentHeight: Math.max(height, image.height)
    boundsBehavior: Flickable.StopAtBounds

    // Zooms so that the image point under `viewPoint` (page coordinates) stays there,
    // as far as the image's edges allow.
    function zoomAt(newZoom, viewPoint) {
        const scaleBefore = fitScale * zoom;
        const imageX = (contentX + viewPoint.x - image.x) / scaleBefore;
        const imageY = (contentY + viewPoint.y - image.y) / scaleBefore;
        zoom = Math.max(0.05, newZoom);
        const scaleAfter = fitScale * zoom;
        contentX = Math.max(0, Math.min(contentWidth - width, image.x + imageX * scaleAfter - viewPoint.x));
        contentY = Math.max(0, Math.min(contentHeight - height, image.y + imageY * scaleAfter - viewPoint.y));
    }
    function viewPoint(scenePosition) {
        return page.mapFromItem(null, scenePosition.x, scenePosition.y);
    }

    Image {
        id: image
        objectName: "galleryImage"
        source: page.modelData
        sourceSize.width: page.pictureBound.width
        sourceSize.height: page.pictureBound.height
        asynchronous: true
        cache: false
        smooth: true
        width: implicitWidth * page.fitScale * page.zoom
        height: implicitHeight * page.fitScale * page.zoom
        x: Math.max(0, (page.contentWidth - width) / 2)
        y: Math.max(0, (page.contentHeight - height) / 2)
    }

    // Zoomed past the preview's own pixels, a preview's page shows the visible part stamped
    // at the saved size over it, once the zoom and the pan have settled: the details the
    // saved photo has, for the part on screen only.
    readonly property size resultSize: actions !== null ? actions.resultSize(index) : Qt.size(0, 0)
    readonly property bool beyondPreview: resultSize.width > 0 && image.status === Image.Ready
                                          && image.width > image.implicitWidth
    readonly property bool shown: ListView.isCurrentItem
    onBeyondPreviewChanged: if (!beyondPreview) detail.drop()
    onShownChanged: if (!shown) detail.drop()
    onZoomChanged: detail.settle()
    onContentXChanged: detail.settle()
    onContentYChanged: detail.settle()
    onWidthChanged: detail.settle()
    onHeightChanged: detail.settle()

    Image {
        id: detail
        objectName: "galleryDetail"
        // The part it shows, in the saved result's pixels; the part asked for waits in
        // `pending` until its pixels arrive, so that the shown ones stay where they belong.
        property rect region
        property rect pending

        function settle() {
            if (page.beyondPreview && page.shown)
                settleTimer.restart();
        }
        function drop() {
            settleTimer.stop();
            source = "";
            region = Qt.rect(0, 0, 0, 0);
        }
        function request() {
            if (!page.beyondPreview || !page.shown)
                return;
            const wanted = page.actions.detailRegion(page.resultSize,
                                                     Qt.rect(page.contentX - image.x, page.contentY - image.y,
                                                             page.width, page.height),
                                                     Qt.size(image.width, image.height));
            if (wanted.width <= 0 || wanted.height <= 0)
                return;
            if (status === Image.Ready && wanted.x === region.x && wanted.y === region.y
                    && wanted.width === region.width && wanted.height === region.height)
                return;
            pending = wanted;
            source = page.actions.detailSource(page.index, wanted);
        }

        visible: region.width > 0
        source: ""
        asynchronous: true
        cache: false
        smooth: true
        x: image.x + region.x * image.width / Math.max(1, page.resultSize.width)
        y: image.y + region.y * image.height / Math.max(1, page.resultSize.height)
        width: region.width * image.width / Math.max(1, page.resultSize.width)
        height: region.height * image.height / Math.max(1, page.resultSize.height)
        onStatusChanged: if (status === Image.Ready) region = pending

        Timer {
            id: settleTimer
            interval: 150
            onTriggered: detail.request()
        }
    }

    // While the picture decodes, a busy sign; when it cannot be decoded, the error mark
    // with the reason, as the photo's tile shows it. Neither scrolls with the content.
    Rectangle {
        id: sign
        objectName: "galleryPageSign"
        parent: page
        readonly property bool loading: image.status === Image.Loading
        readonly property bool failed: image.status === Image.Error
        readonly property string reason: failed && PictureErrors.revision >= 0 ? PictureErrors.reasonFor(page.modelData) : ""
        visible: loading || failed
        anchors.centerIn: parent
        width: Math.min(page.width - 48, Math.max(signColumn.implicitWidth, 80) + 32)
        height: signColumn.implicitHeight + 32
        radius: 10
        color: AppTheme.current.toastBackground
        border.width: 1
        border.color: AppTheme.current.toastBorder
        Accessible.role: sign.failed ? Accessible.AlertMessage : Accessible.Indicator
        Accessible.name: sign.failed ? sign.reason : Tr.t.accessibility.busy

        Column {
            id: signColumn
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width - 80)
            spacing: 10
            StepSpinner {
                objectName: "galleryPageBusy"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: sign.loading
                color: AppTheme.current.toastText
            }
            SvgIcon {
                objectName: "galleryPageError"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: sign.failed
                name: "error"
                size: 40
                color: AppTheme.error
            }
            Text {
                objectName: "galleryPageReason"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: sign.failed && text.length > 0
                width: Math.min(implicitWidth, page.width - 80)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.current.toastText
                text: sign.reason
            }
        }
    }

    // Pulled up or down while it is not zoomed (sideways swipes change page), the photo is
    // dragged out as a file for a mail, a chat or a file manager. The file is made when the
    // pull begins, and the drag starts as soon as it exists if the pointer is still held.
    Item {
        id: dragOut
        objectName: "galleryDragOut"
        property string file
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: ({ "text/uri-list": dragOut.file })
        Drag.onDragFinished: Drag.active = false
    }
    DragHandler {
        id: pull
        objectName: "galleryPull"
        enabled: page.actions !== null && !page.zoomed
        target: null
        xAxis.enabled: false
        onActiveChanged: if (active) page.actions.prepareDrag(page.index)
    }
    Connections {
        target: page.actions
        function onDragReady(index: int, fileUrl: string) {
            if (index !== page.index || !pull.active)
                return;
            dragOut.file = fileUrl;
            dragOut.Drag.active = true;
        }
    }

    PinchHandler {
        property real zoomAtStart: 1.0
        target: null
        onActiveChanged: if (active) zoomAtStart = page.zoom
        onActiveScaleChanged: if (active) page.zoomAt(zoomAtStart * activeScale, page.viewPoint(centroid.scenePosition))
    }
    TapHandler {
        onDoubleTapped: eventPoint => page.zoomAt(page.zoomed ? 1.0 : 2.5, page.viewPoint(eventPoint.scenePosition))
    }
    WheelHandler {
        id: zoomWheel
        acceptedModifiers: Qt.ControlModifier
        onWheel: event => page.zoomAt(page.zoom * Math.pow(1.0015, event.angleDelta.y), page.viewPoint(zoomWheel.point.scenePosition))
    }
}
