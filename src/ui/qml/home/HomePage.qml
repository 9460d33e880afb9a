// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The only screen: images, privacy note, watermark form, Preview and Save, version.
Item {
    id: page
    objectName: "homePage"
    readonly property HomePageState homeState: state
    // Where the page's dialogs and sheets open.
    required property RouteHost routes

    HomePageState {
        id: state
        onTextFocusRequested: textInput.input.forceActiveFocus()
        onColorSheetRequested: value => {
            const sheet = page.routes.openColorSheet(value);
            sheet.selected.connect(chosen => {
                state.chooseColor(chosen);
                AppNavigator.pop();
            });
        }
        onTextSheetRequested: text => page.routes.openTextSheet(text)
        onGalleryRequested: (sources, initialPage) => page.routes.openGallery(sources, initialPage)
        onConsentRequested: page.routes.openLicenseDialog()
    }

    // The jobs' progress and outcomes: the overlay while they run, then the gallery, the
    // save's summary or the question for a missing permission.
    Connections {
        target: state.jobs
        function onStarted() { LoadingOverlay.show() }
        function onProgress(done: int, total: int) { LoadingOverlay.setProgress(done, total) }
        function onPreviewReady(pictures: list<url>, initialPage: int) {
            LoadingOverlay.dismiss();
            page.routes.openGallery(pictures, initialPage, state.jobs.gallery);
        }
        function onPreviewFailed() { LoadingOverlay.dismiss() }
        function onSaveEnded(saved: int, total: int, failures: list<string>, oneDocument: bool) {
            LoadingOverlay.showSaveSummary(saved, total, oneDocument);
        }
        function onSaveCancelled() { LoadingOverlay.dismiss() }
        function onCancelled() { LoadingOverlay.dismiss() }
        function onPermissionNeeded(kind: int) {
            // The texts as they read now: a language switch behind the dialog leaves it as it is.
            const texts = kind === WatermarkJobs.Photos ? Tr.t.dialogs.permissions.photos
                                                        : Tr.t.dialogs.permissions.storage;
            const dialog = page.routes.openCustomDialog(texts.title, texts.description,
                                                        Tr.t.buttons.ignore, Tr.t.buttons.turnOn);
            dialog.confirmed.connect(() => {
                AppNavigator.pop();
                state.jobs.openAppSettings();
            });
        }
    }

    Connections {
        target: LoadingOverlay
        function onCancelRequested() { state.jobs.cancel() }
    }

    QMAppBar {
        id: appBar
        visible: state.isMobile
        anchors.left: parent.left
        anchors.right: parent.right
        title: Tr.t.appName
        SettingsBtn {
            routes: page.routes
        }
    }

    Flickable {
        id: scroller
        objectName: "homeScroller"
        anchors.top: state.isMobile ? appBar.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        // On desktops the page stops above the floating settings button's strip: whatever
        // the window's size or scroll position, no control ever slides under the button
        // (a click meant for Save must never open Settings).
        anchors.bottom: state.isMobile ? parent.bottom : settingsButton.top
        anchors.bottomMargin: state.isMobile ? 0 : 8
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Scrolled by the user's wheel or drag (not by the page bringing the keyboard focus
        // into view, nor set from code).
        onContentYChanged: if (moving && !scrollAnimation.running) imageGroup.notePageScrolled()
        ScrollBar.vertical: ScrollBar {
            objectName: "homeScrollBar"
            Accessible.name: Tr.t.accessibility.pageScrollBar
        }

        // Brings a part of the page (in the page's content coordinates) into view over 200 ms.
        function reveal(area) {
            const margin = 8;
            let target = contentY;
            if (area.y < contentY + margin)
                target = area.y - margin;
            else if (area.y + area.height > contentY + height - margin)
                target = area.y + area.height - height + margin;
            target = Math.max(0, Math.min(contentHeight - height, target));
            if (Math.abs(target - contentY) < 1 || (scrollAnimation.running && scrollAnimation.to === target))
                return;
            scrollAnimation.to = target;
            scrollAnimation.restart();
        }
        NumberAnimation {
            id: scrollAnimation
            target: scroller
            property: "contentY"
            duration: 200
            easing.type: Easing.OutCubic
        }

        // A tap on empty space takes the keyboard focus away.
        MouseArea {
            objectName: "homeBackground"
            width: scroller.width
            height: Math.max(scroller.height, scroller.contentHeight)
            onPressed: mouse => {
                page.forceActiveFocus();
                mouse.accepted = false;
            }
        }

        ColumnLayout {
            id: content
            x: 10
            y: 12
            width: scroller.width - 20
            spacing: 14

            ImageGroup {
                id: imageGroup
                Layout.fillWidth: true
                homeState: state
                windowWidth: page.width
                onRevealRequested: area => scroller.reveal(imageGroup.mapToItem(scroller.contentItem, area))
            }
            AppDescription {
                Layout.fillWidth: true
            }
            WatermarkTextInput {
                id: textInput
                Layout.fillWidth: true
                field: state.textField
                maximumLength: state.maxTextLength
                onTipsTapped: state.showTextTips()
            }
            ColorPicker {
                Layout.fillWidth: true
                field: state.colorField
                colorName: state.colorName
                onColorTapped: state.onColorTap()
            }
            OpacityPicker {
                Layout.fillWidth: true
                field: state.opacityField
                homeState: state
            }
            PreviewBtn {
                Layout.fillWidth: true
                Layout.topMargin: 6
                enabled: state.canRun
                onClicked: state.preview()
            }
            SaveBtn {
                Layout.fillWidth: true
                enabled: state.canRun
                onClicked: state.save()
            }
            AppVersion {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: state.versionText
            }
        }
    }

    RoundButton {
        id: settingsButton
        objectName: "floatingSettingsBtn"
        visible: !state.isMobile
        // Above the page and everything on it.
        z: 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: state.isMobile ? 0 : 56
        Accessible.name: Tr.t.homePage.settings
        function accessiblePressAction() { clicked() }
        icon.source: "qrc:/Quillmar/qml/icons/settings.svg"
        icon.color: AppTheme.accent
        icon.width: 26
        icon.height: 26
        // Drawn by hand rather than with the style's elevation: the style's shadow is a
        // shader effect that a software-rendered window leaves out, and the button then
        // vanished into whatever lay beneath it.
        background: Rectangle {
            radius: width / 2
            color: AppTheme.current.floatingButtonBackground
            border.width: 1
            border.color: AppTheme.current.dialogDivider
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: settingsButton.down || settingsButton.hovered
                color: settingsButton.down ? AppTheme.current.pressedTint : AppTheme.current.focusTint
            }
        }
        onClicked: page.routes.openSettings()
        FocusRing {
            shown: settingsButton.visualFocus
            radius: height / 2
        }
    }

    // Desktop users drop photos onto the window; they join the list like picked ones.
    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            state.addDroppedFiles(drop.urls);
            drop.acceptProposedAction();
        }
    }

    Shortcut {
        sequence: StandardKey.Open // qmllint disable unqualified
        enabled: state.canAdd
        onActivated: state.pickImages()
    }
    Shortcut {
        sequence: "Ctrl+P"
        enabled: state.canRun
        onActivated: state.preview()
    }
    Shortcut {
        sequence: StandardKey.Save // qmllint disable unqualified
        enabled: state.canRun
        onActivated: state.save()
    }

    // Tab moves through the page: whatever takes the keyboard comes into view.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.window.activeFocusItem;
            let ancestor = item ? item.parent : null;
            while (ancestor && ancestor !== content)
                ancestor = ancestor.parent;
            if (ancestor)
                scroller.reveal(item.mapToItem(scroller.contentItem, 0, 0, item.width, item.height));
        }
    }

    // After the first frame: phones ask for consent to the terms once.
    Connections {
        target: page.Window.window
        function onFrameSwapped() {
            target = null;
            state.firstFrameShown();
        }
    }
}
