// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// Above every route: while the overlay is up, a transparent barrier swallows all input.
Popup {
    id: layer
    objectName: "loadingOverlay"
    parent: Overlay.overlay
    z: 10000
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: LoadingOverlay.blocksInput
    dim: !LoadingOverlay.transparentMask
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: LoadingOverlay.visible
    background: Item {}
    // Up in the frame after the click: a job's first feedback must not fade in.
    enter: Transition {}

    contentItem: Item { // qmllint disable deferred-property-id
        Rectangle {
            id: box
            anchors.centerIn: parent
            width: Math.max(120, Math.min(layer.width - 80, column.implicitWidth + 40))
            height: column.implicitHeight + 40
            radius: 10
            color: AppTheme.current.toastBackground

            Column {
                id: column
                anchors.centerIn: parent
                spacing: 12
                width: Math.min(implicitWidth, layer.width - 120)

                StepSpinner {
                    objectName: "overlaySpinner"
                    color: AppTheme.current.toastText
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: LoadingOverlay.state === LoadingOverlay.Busy
                }
                Text {
                    objectName: "overlayProgress"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: LoadingOverlay.state === LoadingOverlay.Busy && text.length > 0
                    color: AppTheme.current.toastText
                    font.pixelSize: 15
                    text: LoadingOverlay.progress
                }
                Text {
                    objectName: "overlayIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: LoadingOverlay.state !== LoadingOverlay.Busy
                    color: AppTheme.current.toastText
                    font.pixelSize: 36
                    text: LoadingOverlay.state === LoadingOverlay.Success ? "\u2713"
                        : LoadingOverlay.state === LoadingOverlay.Error ? "\u2715" : "\u2139"
                }
                Text {
                    objectName: "overlayMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: text.length > 0
                    width: Math.min(implicitWidth, layer.width - 120)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppTheme.current.toastText
                    text: LoadingOverlay.message
                }
            }
        }
    }
}
