// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The validation message under a form field, shown only when there is one.
Text {
    property FormField field
    objectName: "fieldError"
    visible: field !== null && field.hasError
    text: field ? field.errorText : ""
    color: AppTheme.current.errorText
    font.pixelSize: AppTheme.current.errorTextSize
    wrapMode: Text.Wrap
}
