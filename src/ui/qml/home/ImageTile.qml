// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quillmar

// One selected photo: cover-fit on phones, natural size in a scrollable tile on desktops,
// a red error mark (with the reason) when the photo cannot be shown or stamped, and the
// remove badge. Only the part on display is ever decoded.
Item {
    id: tile
    // The ImageGroup; not typed as one, since the group and its tiles would then need each other to load.
    required property var group
    required property int tileIndex
    required property string imagePath
    required property string imageName
    required property string thumbnailRoot
    required property size naturalSize
    required property string errorText
    readonly property bool mobile: group.homeState.isMobile
    readonly property bool failed: errorText.length > 0 || naturalSize.width <= 0
                                   || (mobile ? coverImage.status === Image.Error : naturalView.failed)

    objectName: "imageTile" + tileIndex
    width: group.tileSize
    height: group.tileSize
    opacity: group.dragIndex === tileIndex ? 0.2 : 1.0
    Accessible.role: Accessible.Button
    Accessible.name: Tr.t.accessibility.photoTile.arg(tileIndex + 1).arg(group.imageCount)
                     .arg(imageName.substring(imageName.lastIndexOf("/") + 1))
    Accessible.description: errorText
    function accessiblePressAction() { group.homeState.openImage(tileIndex) }
    // Enter or Space opens the photo; the group moves between tiles, removes and moves them.
    focus: group.currentIndex === tileIndex
    onActiveFocusChanged: if (activeFocus) group.currentIndex = tileIndex
    Keys.onReturnPressed: group.homeState.openImage(tileIndex)
    Keys.onEnterPressed: group.homeState.openImage(tileIndex)
    Keys.onSpacePressed: group.homeState.openImage(tileIndex)
    FocusRing {
        shown: tile.activeFocus && InputModality.keyboard
    }

    Component.onCompleted: group.homeState.logThumbnail(imagePath)

    Rectangle {
        anchors.fill: parent
        color: AppTheme.current.tileBackground
        clip: true

        Image {
            id: coverImage
            objectName: "coverImage"
            readonly property real coverScale: tile.naturalSize.width > 0
                ? Math.max(tile.width / tile.naturalSize.width, tile.height / tile.naturalSize.height) : 0
            visible: tile.mobile
            anchors.fill: parent
            source: tile.mobile && coverScale > 0 ? tile.thumbnailRoot + "fit" : ""
            sourceSize.width: Math.ceil(tile.naturalSize.width * coverScale * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(tile.naturalSize.height * coverScale * Screen.devicePixelRatio)
            asynchronous: true
            cache: false
            fillMode: Image.PreserveAspectCrop
        }
        NaturalSizeView {
            id: naturalView
            visible: !tile.mobile
            active: !tile.mobile && tile.naturalSize.width > 0
            anchors.fill: parent
            thumbnailRoot: tile.thumbnailRoot
            naturalSize: tile.naturalSize
            pageWheelLatched: tile.group.pageWheelLatched
            onWheelPassedOn: tile.group.notePageWheel()
        }
        SvgIcon {
            objectName: "thumbnailError"
            anchors.centerIn: parent
            visible: tile.failed
            name: "error"
            size: 32
            color: AppTheme.error
        }
    }

    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && tile.errorText.length > 0
    ToolTip.text: tile.errorText
    ToolTip.delay: 500

    TileTouch {
        objectName: "tileTouch"
        group: tile.group
        tileIndex: tile.tileIndex
        onTapped: tile.group.homeState.openImage(tile.tileIndex)
    }

    // The photo's second action: for the pointer and for screen readers. The keyboard has
    // Delete on the tile, so the badge is no Tab stop of its own.
    RoundButton {
        objectName: "removeBadge"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 3
        width: 24
        height: 24
        padding: 4
        focusPolicy: Qt.NoFocus
        function accessiblePressAction() { clicked() }
        Accessible.name: Tr.t.accessibility.removePhoto.arg(tile.imageName.substring(tile.imageName.lastIndexOf("/") + 1))
        icon.source: "qrc:/Quillmar/qml/icons/close.svg"
        icon.color: AppTheme.current.tileRemoveIcon
        icon.width: 14
        icon.height: 14
        // A light ring around the dark disc keeps the badge visible on dark photos and light ones.
        background: Rectangle {
            objectName: "removeBadgeDisc"
            radius: 12
            color: AppTheme.current.tileRemoveBackground
            border.width: 1.5
            border.color: AppTheme.current.tileRemoveRing
        }
        onClicked: tile.group.homeState.removeImage(tile.tileIndex)
    }
}
