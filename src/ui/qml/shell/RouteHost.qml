// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// Opens the dialogs and sheets above home, one popup per route, each above the ones
// opened before. Every open function returns the dialog it made (null when there was
// nothing to ask), so that the caller reacts to the dialog's own signals. The open
// functions are called from C++ too (tests), hence their untyped arguments.
Item {
    id: host
    objectName: "routeHost"
    // The item the popups measure themselves against (the window's content).
    required property Item popupParent

    // Makes the route's popup, then its content inside it. A content missing one of its
    // required properties is not made at all: the route is not left open empty.
    function show(route: Component, content: Component, properties: var): Item {
        const popup = route.createObject(popupParent, { parent: popupParent }) as RoutePopup;
        const item = content.createObject(popup.holder, properties);
        if (!item) {
            popup.destroy();
            return null;
        }
        popup.present(item);
        return item;
    }

    function openTextSheet(text) {
        return show(textSheetRoute, textSheet, { text: text }) as TextSheet;
    }
    // `actions`, for a preview's stamped photos, lets the gallery copy, drag out and send them.
    function openGallery(sources, initialPage, actions) {
        return show(galleryRoute, gallery, {
            sources: sources, initialPage: initialPage, actions: actions ?? null
        }) as ImagePreviewGallery;
    }
    function openColorSheet(value) {
        return show(colorSheetRoute, colorSheet, { value: value }) as QMColorModal;
    }
    function openCustomDialog(title, content, cancelText, confirmText) {
        return show(customDialogRoute, customDialog, {
            title: title, content: content, cancelText: cancelText, confirmText: confirmText
        }) as CustomDialog;
    }
    function openSettings() {
        return show(settingsRoute, settings, {}) as SettingsModal;
    }
    // Asks for the terms-and-privacy consent when it still needs asking.
    function openLicenseDialog() {
        if (!DialogUtil.consentNeeded())
            return null;
        return show(licenseRoute, license, {}) as LicenseDialog;
    }

    Component {
        id: textSheetRoute
        RoutePopup {
            name: "textSheet"
            kind: RoutePopup.BottomSheet
            dismissOnDrag: true
            showDragHandle: true
            maxHeightFactor: 0.7
        }
    }
    Component {
        id: galleryRoute
        RoutePopup {
            name: "gallery"
            kind: RoutePopup.FullWindow
        }
    }
    Component {
        id: colorSheetRoute
        RoutePopup {
            name: "colorSheet"
            kind: RoutePopup.BottomSheet
            dismissOnOutsideTap: false
        }
    }
    Component {
        id: customDialogRoute
        RoutePopup {
            name: "customDialog"
            dismissOnOutsideTap: false
        }
    }
    Component {
        id: settingsRoute
        RoutePopup {
            name: "settings"
            kind: RoutePopup.BottomSheet
            dismissOnOutsideTap: false
            maxHeightFactor: 0.8
        }
    }
    Component {
        id: licenseRoute
        RoutePopup {
            name: "licenseDialog"
            dismissOnOutsideTap: false
        }
    }

    Component { id: textSheet; TextSheet {} }
    Component { id: gallery; ImagePreviewGallery {} }
    Component { id: colorSheet; QMColorModal {} }
    Component { id: customDialog; CustomDialog {} }
    Component { id: settings; SettingsModal {} }
    Component { id: license; LicenseDialog {} }
}
