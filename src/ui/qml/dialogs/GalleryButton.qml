// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// A round icon button of the gallery's top bar, named for screen readers and, on hover,
// in a tooltip.
RoundButton {
    id: button
    required property string iconName
    required property string label
    property color iconColor: AppTheme.current.galleryAction
    property color backgroundColor: AppTheme.current.galleryActionBackground

    width: 44
    height: 44
    Accessible.name: label
    function accessiblePressAction() { clicked() }
    icon.source: "qrc:/Quillmar/qml/icons/" + iconName + ".svg"
    icon.color: iconColor
    opacity: enabled ? 1.0 : 0.5
    ToolTip.visible: hovered && label.length > 0
    ToolTip.delay: 600
    ToolTip.text: label
    background: Rectangle {
        radius: 22
        color: button.backgroundColor
    }
    FocusRing {
        shown: button.visualFocus
        radius: height / 2
    }
}
