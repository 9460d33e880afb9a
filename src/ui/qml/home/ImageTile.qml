// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// One selected photo: cover-fit on phones, natural size in a scrollable tile on desktops,
// a red error icon when the file cannot be shown, and the remove badge.
Item {
    id: tile
    required property Item group
    required property int tileIndex
    required property string imagePath
    required property url imageSource
    readonly property bool mobile: group.homeState.isMobile
    readonly property bool failed: (mobile ? coverImage.status : naturalImage.status) === Image.Error

    objectName: "imageTile" + tileIndex
    width: group.tileSize
    height: group.tileSize
    opacity: group.dragIndex === tileIndex ? 0.2 : 1.0
    Accessible.role: Accessible.Button
    Accessible.name: imagePath

    Component.onCompleted: group.homeState.logThumbnail(imagePath)

    Rectangle {
        anchors.fill: parent
        color: AppTheme.isDark ? "#222222" : "#F2F2F2"
        clip: true

        Image {
            id: coverImage
            visible: tile.mobile
            anchors.fill: parent
            source: tile.mobile ? tile.imageSource : ""
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(tile.width * 2, tile.height * 2)
        }
        Flickable {
            id: naturalView
            visible: !tile.mobile
            anchors.fill: parent
            contentWidth: naturalImage.width
            contentHeight: naturalImage.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: false
            Image {
                id: naturalImage
                source: tile.mobile ? "" : tile.imageSource
                asynchronous: true
            }
            WheelHandler {
                onWheel: event => {
                    naturalView.contentY = Math.max(0, Math.min(naturalView.contentHeight - naturalView.height, naturalView.contentY - event.angleDelta.y));
                    naturalView.contentX = Math.max(0, Math.min(naturalView.contentWidth - naturalView.width, naturalView.contentX - event.angleDelta.x));
                }
            }
        }
        SvgIcon {
            objectName: "thumbnailError"
            anchors.centerIn: parent
            visible: tile.failed
            name: "error"
            size: 32
            color: "#FF5050"
        }
    }

    TileTouch {
        objectName: "tileTouch"
        group: tile.group
        tileIndex: tile.tileIndex
        onTapped: tile.group.homeState.openImage(tile.tileIndex)
    }

    RoundButton {
        objectName: "removeBadge"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
        width: 24
        height: 24
        padding: 4
        Accessible.name: "Remove " + tile.imagePath
        icon.source: "qrc:/Quillmar/qml/icons/close.svg"
        icon.color: "white"
        icon.width: 14
        icon.height: 14
        background: Rectangle {
            radius: 12
            color: "#99000000"
        }
        onClicked: tile.group.homeState.removeImage(tile.tileIndex)
    }
}
