// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The terms-and-privacy consent. Its texts are taken when it opens; either answer is kept
// and closes it.
Item {
    id: dialog
    objectName: "licenseDialog"
    readonly property string routeTitle: terms.title

    function answer(agreed: bool) {
        terms.answer(agreed);
        AppNavigator.pop();
    }

    LicenseTerms {
        id: terms
    }

    readonly property color lineColor: AppTheme.current.dialogDivider

    implicitWidth: Math.min(Window.width, 600)
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Text {
            objectName: "licenseDialogTitle"
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 18
            // Bold, not semi-bold: the CJK fonts have no semi-bold face, and a Chinese title
            // fell back to the regular one (the Latin font draws both weights alike).
            font.weight: Font.Bold
            color: AppTheme.current.dialogTitle
            text: terms.title
        }

        Flickable {
            id: body
            objectName: "licenseDialogBody"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.preferredHeight: Math.min(bodyColumn.implicitHeight, dialog.Window.height * 0.4)
            contentHeight: bodyColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Column {
                id: bodyColumn
                width: body.width
                spacing: 8

                BodyText { text: terms.content }
                BodyText { text: terms.tip }
                Repeater {
                    model: terms.permissions
                    delegate: BodyText {
                        required property int index
                        required property string modelData
                        objectName: "licensePermission_" + index
                        text: modelData
                    }
                }
                BodyText {
                    id: agreement
                    objectName: "licenseAgreement"
                    textFormat: Text.RichText
                    text: terms.paragraph
                    onLinkActivated: link => terms.openLink(link)
                    HoverHandler {
                        cursorShape: agreement.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 16
            height: 1
            color: dialog.lineColor
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            DialogBarButton {
                objectName: "licenseCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: terms.cancelText
                textColor: AppTheme.current.dialogSecondaryAction
                onClicked: dialog.answer(false)
            }
            Rectangle {
                width: 1
                Layout.fillHeight: true
                color: dialog.lineColor
            }
            DialogBarButton {
                objectName: "licenseAgree"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: terms.agreeText
                textColor: AppTheme.current.dialogAction
                onClicked: dialog.answer(true)
            }
        }
    }

    component BodyText: Text {
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        font.pixelSize: 14
        lineHeight: 1.2
        color: AppTheme.current.dialogBody
    }
}
