// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The colour, shown by name in a field that looks like a drop-down; a tap opens the palette sheet.
BaseFormItem {
    id: item
    required property FormField field
    required property string colorName
    signal colorTapped

    label: Tr.t.homePage.colorLabel

    AbstractButton {
        id: box
        objectName: "colorField"
        Layout.fillWidth: true
        implicitHeight: 48
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.ComboBox
        Accessible.name: item.label + ": " + item.colorName
        function accessiblePressAction() { clicked() }
        onClicked: item.colorTapped()
        Keys.onReturnPressed: item.colorTapped()
        Keys.onEnterPressed: item.colorTapped()

        background: Rectangle {
            radius: AppTheme.current.inputRadius
            color: box.pressed ? AppTheme.current.fieldPressed : "transparent"
            border.width: 1
            border.color: item.field.hasError ? AppTheme.current.inputBorderError
                                              : box.activeFocus ? AppTheme.current.inputBorderFocused
                                                                : AppTheme.current.inputBorder
            FocusRing {
                shown: box.visualFocus
                radius: AppTheme.current.inputRadius + outset
            }
        }
        contentItem: RowLayout {
            spacing: 4
            Text {
                objectName: "colorName"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                elide: Text.ElideRight
                font.pixelSize: 15
                color: AppTheme.current.text
                text: item.colorName
            }
            SvgIcon {
                Layout.rightMargin: 8
                name: "arrow_drop_down"
                color: AppTheme.current.secondaryIcon
            }
        }
    }

    FieldError {
        Layout.fillWidth: true
        field: item.field
    }
}
