// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Two-button message dialog: a blank title or content is left out, Cancel closes, Confirm
// tells the caller, who decides what follows.
Item {
    id: dialog
    objectName: "customDialog"
    required property string title
    required property string content
    required property string cancelText
    required property string confirmText
    readonly property bool showTitle: title.trim().length > 0
    readonly property bool showContent: content.trim().length > 0
    signal confirmed()
    readonly property int cornerRadius: 10
    // A dialog without a title is known by its message.
    readonly property string routeTitle: showTitle && title.length > 0 ? title : content

    implicitWidth: 300
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Text {
            objectName: "customDialogTitle"
            visible: dialog.showTitle
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 17
            // Bold, not semi-bold: the CJK fonts have no semi-bold face, and a Chinese title
            // fell back to the regular one (the Latin font draws both weights alike).
            font.weight: Font.Bold
            color: AppTheme.current.dialogTitle
            text: dialog.title
        }
        Text {
            objectName: "customDialogContent"
            visible: dialog.showContent
            Layout.fillWidth: true
            Layout.topMargin: dialog.showTitle ? 12 : 24
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: AppTheme.current.dialogBody
            text: dialog.content
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 24
            height: 1
            color: AppTheme.current.dialogDivider
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            DialogBarButton {
                objectName: "customDialogCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: dialog.cancelText
                textColor: AppTheme.current.dialogSecondaryAction
                onClicked: AppNavigator.pop()
            }
            Rectangle {
                width: 1
                Layout.fillHeight: true
                color: AppTheme.current.dialogDivider
            }
            DialogBarButton {
                objectName: "customDialogConfirm"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: dialog.confirmText
                textColor: AppTheme.current.dialogAction
                onClicked: dialog.confirmed()
            }
        }
    }
}
