// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillmar

// Full-window pages of images over a dimmed screen: swipe or Left/Right to change page,
// double click, Ctrl+wheel or pinch to zoom.
Rectangle {
    id: gallery
    objectName: "imagePreviewGallery"
    required property list<url> sources
    required property int initialPage
    readonly property string routeTitle: Tr.t.homePage.preview
    readonly property alias currentIndex: pages.currentIndex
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
        else
            event.accepted = false; // Escape and the rest go on to the route
    }
    Component.onDestruction: if (sources.length > 0) DialogUtil.releaseGalleryImages(sources[0])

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
        }
    }

    RoundButton {
        objectName: "galleryClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        width: 44
        height: 44
        Accessible.name: Tr.t.accessibility.close
        function accessiblePressAction() { clicked() }
        icon.source: "qrc:/Quillmar/qml/icons/close.svg"
        icon.color: AppTheme.current.galleryClose
        background: Rectangle {
            radius: 22
            color: AppTheme.current.galleryCloseBackground
        }
        onClicked: AppNavigator.pop()
        FocusRing {
            shown: parent.visualFocus
            radius: height / 2
        }
    }
}
