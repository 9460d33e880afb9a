// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// Full-window pages of images over a dimmed screen; pinch, double tap and the wheel zoom.
Rectangle {
    id: gallery
    objectName: "imagePreviewGallery"
    property int routeId
    property var sources: []
    property int initialPage: 0
    readonly property alias currentIndex: pages.currentIndex

    color: Qt.rgba(0, 0, 0, 0.45)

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
            width: pages.width
            height: pages.height
        }
    }

    RoundButton {
        objectName: "galleryClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        width: 44
        height: 44
        Accessible.name: "Close"
        icon.source: "qrc:/Quillmar/qml/icons/close.svg"
        icon.color: "#F44336"
        background: Rectangle {
            radius: 22
            color: "#FFE4E6"
        }
        onClicked: AppNavigator.pop()
    }
}
