// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Quillmar

// The watermark text: single line, hint wrapping to two lines, validated as the user types.
BaseFormItem {
    id: item
    required property FormField field
    required property int maximumLength
    property alias input: input

    label: Tr.t.homePage.textLabel
    isRequired: true
    showTips: true
    tipsAccessibleName: Tr.t.accessibility.textTips

    TextField {
        id: input
        objectName: "textInput"
        Layout.fillWidth: true
        implicitHeight: Math.max(48, hint.implicitHeight + topPadding + bottomPadding)
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 15
        color: AppTheme.current.inputText
        placeholderTextColor: AppTheme.current.placeholderText
        // The cursor follows the border: red while a message is shown, blue otherwise.
        Material.accent: item.field.hasError ? AppTheme.error : AppTheme.accent
        selectByMouse: true
        maximumLength: item.maximumLength
        activeFocusOnTab: true
        Accessible.name: item.label
        Accessible.description: Tr.t.homePage.textInput
        text: item.field.value
        onTextEdited: item.field.didChange(text)

        background: Rectangle {
            radius: AppTheme.current.inputRadius
            color: "transparent"
            border.width: 1
            border.color: item.field.hasError ? AppTheme.current.inputBorderError
                                              : input.activeFocus ? AppTheme.current.inputBorderFocused
                                                                  : AppTheme.current.inputBorder
        }

        Text {
            id: hint
            objectName: "textHint"
            x: input.leftPadding
            width: input.width - input.leftPadding - input.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: input.length === 0 && input.preeditText.length === 0
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: AppTheme.current.hintText
            font.pixelSize: AppTheme.current.hintTextSize
            text: Tr.t.homePage.textInput
        }
    }

    FieldError {
        Layout.fillWidth: true
        field: item.field
    }
}
