// SPDX-License-Identifier: MIT
import QtQuick
import QtQml.Models
import Quillmar

// The settings sheet: the theme mode, the language, and the format and size of saved
// photos. Every choice takes effect at once and the sheet, which reads the same state,
// follows it while it stays open.
Item {
    id: sheet
    objectName: "settingsModal"
    readonly property string routeTitle: Tr.t.homePage.settings

    implicitWidth: 400
    implicitHeight: header.height + content.implicitHeight + 32

    Item {
        id: header
        width: parent.width
        height: 56

        Text {
            objectName: "settingsTitle"
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            font.pixelSize: 17
            // Bold, not semi-bold: the CJK fonts have no semi-bold face, and a Chinese title
            // fell back to the regular one (the Latin font draws both weights alike).
            font.weight: Font.Bold
            color: AppTheme.current.text
            text: sheet.routeTitle
        }
        CrossButton {
            id: closeButton
            objectName: "settingsClose"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AppNavigator.pop()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.current.listDivider
        }
    }

    Flickable {
        objectName: "settingsScroll"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            ThemeSection {
                width: content.width
            }
            MineSectionGroup {
                objectName: "languageGroup"
                width: content.width
                title: Tr.t.homePage.languages
                items: Array.from({ length: languageRows.count }, (_, i) => languageRows.objectAt(i))
            }
            MineSectionGroup {
                objectName: "saveFormatGroup"
                width: content.width
                title: Tr.t.homePage.saveAs

                MineSectionModel {
                    objectName: "saveFormatPngRow"
                    title: Tr.t.homePage.saveAsPng
                    trailing: SectionRadio {
                        objectName: "saveFormatPngRadio"
                        Accessible.name: Tr.t.homePage.saveAsPng
                        checked: SettingsController.saveFormat === SaveFormat.Png
                        onClicked: SettingsController.switchSaveFormat(SaveFormat.Png)
                    }
                }
                MineSectionModel {
                    objectName: "saveFormatJpegRow"
                    title: Tr.t.homePage.saveAsJpeg
                    trailing: SectionRadio {
                        objectName: "saveFormatJpegRadio"
                        Accessible.name: Tr.t.homePage.saveAsJpeg
                        checked: SettingsController.saveFormat === SaveFormat.Jpeg
                        onClicked: SettingsController.switchSaveFormat(SaveFormat.Jpeg)
                    }
                }
                MineSectionModel {
                    objectName: "saveFormatPdfRow"
                    shown: SettingsSheet.offersPdf
                    title: Tr.t.homePage.saveAsPdf
                    trailing: SectionRadio {
                        objectName: "saveFormatPdfRadio"
                        Accessible.name: Tr.t.homePage.saveAsPdf
                        checked: SettingsController.saveFormat === SaveFormat.Pdf
                        onClicked: SettingsController.switchSaveFormat(SaveFormat.Pdf)
                    }
                }
            }
            MineSectionGroup {
                objectName: "outputSizeGroup"
                width: content.width
                title: Tr.t.homePage.size

                MineSectionModel {
                    objectName: "outputSizeOriginalRow"
                    title: Tr.t.homePage.sizeOriginal
                    trailing: SectionRadio {
                        objectName: "outputSizeOriginalRadio"
                        Accessible.name: Tr.t.homePage.sizeOriginal
                        checked: SettingsController.outputSize === OutputSize.Original
                        onClicked: SettingsController.switchOutputSize(OutputSize.Original)
                    }
                }
                MineSectionModel {
                    objectName: "outputSizeLargeRow"
                    title: Tr.t.homePage.sizeLarge
                    trailing: SectionRadio {
                        objectName: "outputSizeLargeRadio"
                        Accessible.name: Tr.t.homePage.sizeLarge
                        checked: SettingsController.outputSize === OutputSize.Large
                        onClicked: SettingsController.switchOutputSize(OutputSize.Large)
                    }
                }
                MineSectionModel {
                    objectName: "outputSizeEmailRow"
                    title: Tr.t.homePage.sizeEmail
                    trailing: SectionRadio {
                        objectName: "outputSizeEmailRadio"
                        Accessible.name: Tr.t.homePage.sizeEmail
                        checked: SettingsController.outputSize === OutputSize.Email
                        onClicked: SettingsController.switchOutputSize(OutputSize.Email)
                    }
                }
            }
        }
    }

    Instantiator {
        id: languageRows
        model: SettingsSheet.languages
        delegate: MineSectionModel {
            id: languageRow
            required property var modelData
            objectName: "language_" + modelData.code
            title: modelData.name
            trailing: SectionRadio {
                objectName: "languageRadio_" + languageRow.modelData.code // qmllint disable unqualified
                Accessible.name: languageRow.modelData.name // qmllint disable unqualified
                checked: Tr.languageCode === languageRow.modelData.code // qmllint disable unqualified
                onClicked: SettingsController.language = languageRow.modelData.code // qmllint disable unqualified
            }
        }
    }
}
