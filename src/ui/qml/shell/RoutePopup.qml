// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// Shows one route: a centred dialog, a bottom sheet or a full-window layer. It joins the
// navigator when it opens; closing it from the popup (outside tap, drag, back action)
// takes it off, and taken off from elsewhere (the navigator's pop) it goes too.
Popup {
    id: popup

    enum Kind { Dialog, BottomSheet, FullWindow }

    required property string name
    property int kind: RoutePopup.Dialog
    property bool dismissOnOutsideTap: true
    property bool dismissOnDrag: false
    property bool showDragHandle: false
    property real maxHeightFactor: 1.0 // sheets: share of the window height
    property int routeId: -1

    readonly property bool isSheet: kind === RoutePopup.BottomSheet
    readonly property bool isFullWindow: kind === RoutePopup.FullWindow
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
                              : contentHolder.item && contentHolder.item.cornerRadius !== undefined // qmllint disable type
                                ? contentHolder.item.cornerRadius : AppTheme.current.dialogRadius
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    // Shows `content`, made by the caller with this popup's content holder as its parent.
    function present(content: Item) {
        routeId = AppNavigator.push(name);
        open();
        contentHolder.item = content;
        content.width = Qt.binding(() => contentHolder.width);
        content.height = Qt.binding(() => contentHolder.height);
    }
    readonly property Item holder: contentHolder

    // The content leaves the screen and the item tree at once, as the route has left the
    // stack; the popup follows once the current event is over.
    function dispose() {
        const content = contentHolder.item;
        contentHolder.item = null;
        if (content) {
            content.visible = false;
            content.parent = null;
            content.destroy();
        }
        destroy();
    }

    onClosed: {
        AppNavigator.popRoute(routeId);
        dispose();
    }
    Connections {
        target: AppNavigator
        function onRouteClosed(closedId: int) {
            if (closedId === popup.routeId)
                popup.dispose();
        }
    }

    // Screen readers announce the popup's own item, the dialog they see, by the title its
    // content gives (`routeTitle`, in the current language).
    Binding {
        target: popup.contentItem.parent
        property: "Accessible.name"
        value: contentHolder.item && contentHolder.item.routeTitle !== undefined ? contentHolder.item.routeTitle : "" // qmllint disable type
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: contentHolder.implicitWidth
        implicitHeight: handle.height + contentHolder.implicitHeight
        clip: true

        DragHandle {
            id: handle
            visible: popup.showDragHandle
            height: visible ? implicitHeight : 0
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
        }
        FocusScope {
            id: contentHolder
            objectName: "routeContent"
            property Item item
            // The route's content takes the keyboard while the route is on top.
            focus: true
            implicitWidth: item ? item.implicitWidth : 0
            implicitHeight: item ? item.implicitHeight : 0
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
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
