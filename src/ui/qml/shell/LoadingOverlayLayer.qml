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
    // Up in the frame after the click: a job's first feedback must not fade in. Shown again
    // while it was still fading out, it comes back whole, not at the faded opacity and scale.
    enter: Transition {
        NumberAnimation { property: "opacity"; to: 1.0; duration: 0 }
        NumberAnimation { property: "scale"; to: 1.0; duration: 0 }
    }
    // What the box shows, kept while it fades out after being dismissed: the box would
    // otherwise lose its message and show a stray information sign on the way out.
    property int shownState: LoadingOverlay.Busy
    property string shownMessage
    property string shownProgress
    function follow() {
        if (!LoadingOverlay.visible)
            return;
        shownState = LoadingOverlay.state;
        shownMessage = LoadingOverlay.message;
        shownProgress = LoadingOverlay.progress;
    }
    Connections {
        target: LoadingOverlay
        function onChanged() { layer.follow() }
    }
    Component.onCompleted: follow()
    Shortcut {
        sequence: "Escape"
        enabled: layer.visible && layer.shownState === LoadingOverlay.Busy
        onActivated: LoadingOverlay.requestCancel()
    }

    contentItem: Item { // qmllint disable deferred-property-id
        Rectangle {
            id: box
            anchors.centerIn: parent
            width: Math.max(120, Math.min(layer.width - 80, column.implicitWidth + 40))
            height: column.implicitHeight + 40
            objectName: "overlayBox"
            radius: 10
            color: AppTheme.current.toastBackground
            border.width: 1
            border.color: AppTheme.current.toastBorder

            Column {
                id: column
                anchors.centerIn: parent
                spacing: 12
                width: Math.min(implicitWidth, layer.width - 120)

                StepSpinner {
                    objectName: "overlaySpinner"
                    color: AppTheme.current.toastText
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: layer.shownState === LoadingOverlay.Busy
                }
                Text {
                    objectName: "overlayProgress"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: layer.shownState === LoadingOverlay.Busy && text.length > 0
                    color: AppTheme.current.toastText
                    font.pixelSize: 15
                    text: layer.shownProgress
                }
                Text {
                    objectName: "overlayIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: layer.shownState !== LoadingOverlay.Busy
                    color: AppTheme.current.toastText
                    font.pixelSize: 36
                    text: layer.shownState === LoadingOverlay.Success ? "\u2713"
                        : layer.shownState === LoadingOverlay.Error ? "\u2715" : "\u2139"
                }
                // A way out of any wait: the job stops as closing its dialog would stop it.
                // A way out of any wait: the job stops as closing its dialog would stop it.
                Text {
                    objectName: "overlayCancel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: layer.shownState === LoadingOverlay.Busy
                    color: AppTheme.current.toastText
                    font.pixelSize: 15
                    font.underline: true
                    text: Tr.t.buttons.cancel
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    // A screen reader's Press (its role lists it once) comes here.
                    function accessiblePressAction() { LoadingOverlay.requestCancel() }
                    TapHandler { onTapped: LoadingOverlay.requestCancel() }
                }
                Text {
                    objectName: "overlayMessage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: text.length > 0
                    width: Math.min(implicitWidth, layer.width - 120)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppTheme.current.toastText
                    text: layer.shownMessage
                }
            }
        }
    }
}
