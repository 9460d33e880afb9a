// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// Shows one route: a centred dialog, a bottom sheet or a full-window layer. Closing it
// from the popup (outside tap, drag, back action) removes the route from the navigator.
Popup {
    id: popup

    required property int routeId
    required property string name
    required property int kind
    required property url source
    required property var properties
    required property bool dismissOnOutsideTap
    required property bool dismissOnDrag
    required property bool showDragHandle
    required property real maxHeightFactor

    readonly property bool isSheet: kind === 1
    readonly property bool isFullWindow: kind === 2
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    objectName: "route_" + name
    modal: true
    focus: true
    dim: !isFullWindow
    // The style's dark backdrop is a light veil that greys a black page: the backdrop
    // dims the page beneath in both themes.
    Overlay.modal: Rectangle {
        objectName: "routeBackdrop"
        color: AppTheme.current.scrim
    }
    padding: 0
    // The back action (Escape, a phone's back key) closes every route.
    closePolicy: dismissOnOutsideTap ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.CloseOnEscape

    width: isFullWindow || isSheet ? windowWidth : Math.min(windowWidth - 48, implicitWidth)
    height: isFullWindow ? windowHeight
                         : isSheet ? Math.min(windowHeight * maxHeightFactor, implicitHeight)
                                   : Math.min(windowHeight - 48, implicitHeight)
    x: isFullWindow || isSheet ? 0 : (windowWidth - width) / 2
    y: isFullWindow ? 0 : isSheet ? windowHeight - height + sheetDrag.offset : (windowHeight - height) / 2
    // How far a dismissible sheet must be dragged down before letting go closes it.
    readonly property real dragCloseDistance: Math.min(100, height / 3)

    background: Rectangle {
        visible: !popup.isFullWindow
        color: popup.isSheet ? AppTheme.current.sheetBackground : AppTheme.current.dialogBackground
        radius: popup.isSheet ? AppTheme.current.sheetRadius
                              : contentLoader.item && contentLoader.item.cornerRadius !== undefined // qmllint disable type
                                ? contentLoader.item.cornerRadius : AppTheme.current.dialogRadius
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    onClosed: AppNavigator.popRoute(routeId)
    Component.onCompleted: open()

    // Screen readers announce the popup's own item, the dialog they see, by the title its
    // content gives (`routeTitle`, in the current language).
    Binding {
        target: popup.contentItem.parent
        property: "Accessible.name"
        value: contentLoader.item && contentLoader.item.routeTitle !== undefined ? contentLoader.item.routeTitle : "" // qmllint disable type
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: contentLoader.implicitWidth
        implicitHeight: handle.height + contentLoader.implicitHeight
        clip: true

        DragHandle {
            id: handle
            visible: popup.showDragHandle
            height: visible ? implicitHeight : 0
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Loader {
            id: contentLoader
            objectName: "routeContent"
            // The route's content takes the keyboard while the route is on top.
            focus: true
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            Component.onCompleted: {
                const initial = Object.assign({ routeId: popup.routeId }, popup.properties)
                setSource(popup.source, initial)
            }
        }
    }

    // Sheets that may be dragged away follow the finger; let go past dragCloseDistance they
    // close, short of it they slide back.
    DragHandler {
        id: sheetDrag
        property real offset: 0
        target: null
        enabled: popup.isSheet && popup.dismissOnDrag
        yAxis.enabled: true
        xAxis.enabled: false
        parent: popup.contentItem
        onTranslationChanged: if (active) offset = Math.max(0, translation.y)
        onActiveChanged: {
            if (active)
                return;
            if (offset >= popup.dragCloseDistance)
                popup.close();
            else
                offset = 0;
        }
        Behavior on offset {
            enabled: !sheetDrag.active
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }
}
