// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillmar

// Full-window pages of images over a dimmed screen: swipe or Left/Right to change page,
// double click, Ctrl+wheel or pinch to zoom. A preview's photos can also be copied (Ctrl+C),
// pulled up or down out of the window as files, and sent by e-mail.
Rectangle {
    id: gallery
    objectName: "imagePreviewGallery"
    required property list<url> sources
    required property int initialPage
    readonly property string routeTitle: Tr.t.homePage.preview
    readonly property alias currentIndex: pages.currentIndex
    // What a preview's photos can do (copy, drag out, send); none for the photos as picked.
    property GalleryActions actions: null
    readonly property bool busy: actions !== null && actions.busy

    function copyShown() {
        if (actions === null || busy)
            return;
        LoadingOverlay.show();
        actions.copy(currentIndex);
    }
    function sendSet() {
        if (actions === null || busy)
            return;
        LoadingOverlay.show();
        actions.send(Window.window);
    }
    // Pictures are decoded no larger than the screen shows them.
    readonly property real screenEdge: Math.max(Screen.width, Screen.height) * Screen.devicePixelRatio

    color: AppTheme.current.scrim
    focus: true

    Keys.onLeftPressed: pages.decrementCurrentIndex()
    Keys.onRightPressed: pages.incrementCurrentIndex()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageUp)
            pages.decrementCurrentIndex();
        else if (event.key === Qt.Key_PageDown)
            pages.incrementCurrentIndex();
        else if (event.matches(StandardKey.Copy) && actions !== null)
            copyShown();
        else
            event.accepted = false; // Escape and the rest go on to the route
    }
    Component.onDestruction: {
        if (sources.length > 0)
            DialogUtil.releaseGalleryImages(sources[0]);
        if (actions !== null)
            actions.forgetSet();
    }

    ListView {
        id: pages
        objectName: "galleryPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 200
        boundsBehavior: Flickable.DragOverBounds
        model: gallery.sources
        currentIndex: gallery.initialPage
        Component.onCompleted: positionViewAtIndex(gallery.initialPage, ListView.Beginning)
        delegate: ZoomablePage {
            count: ListView.view.count
            width: ListView.view.width
            height: ListView.view.height
            pictureBound: Qt.size(gallery.screenEdge, gallery.screenEdge) // qmllint disable unqualified
            actions: gallery.actions // qmllint disable unqualified
        }
    }

    // The photos' way out, for a preview only: copy the shown one, send the set by e-mail.
    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 12

        GalleryButton {
            objectName: "galleryCopy"
            visible: gallery.actions !== null
            enabled: !gallery.busy
            iconName: "copy"
            label: Tr.t.accessibility.copyPhoto
            onClicked: gallery.copyShown()
        }
        GalleryButton {
            objectName: "gallerySend"
            visible: gallery.actions !== null
            enabled: !gallery.busy
            iconName: "send"
            label: Tr.t.accessibility.sendPhotos
            onClicked: gallery.sendSet()
        }
        GalleryButton {
            objectName: "galleryClose"
            iconName: "close"
            label: Tr.t.accessibility.close
            iconColor: AppTheme.current.galleryClose
            backgroundColor: AppTheme.current.galleryCloseBackground
            onClicked: AppNavigator.pop()
        }
    }

    Connections {
        target: gallery.actions
        function onCopyEnded(copied: bool) {
            if (copied)
                LoadingOverlay.showSuccess(Tr.t.homePage.copied);
            else
                LoadingOverlay.showError(Tr.t.homePage.copyFailed);
        }
        function onProgress(done: int, total: int) { LoadingOverlay.setProgress(done, total) }
        function onSendEnded(error: string) {
            if (error.length === 0)
                LoadingOverlay.dismiss();
            else
                LoadingOverlay.showError(Tr.t.homePage.sendFailed);
        }
    }
}
