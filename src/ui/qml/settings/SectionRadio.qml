// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// A radio button at its most compact: just the circle. It only reports taps; `checked`
// follows its binding, so the selection always shows the real state.
RadioButton {
    id: control
    checkable: false
    autoExclusive: false
    padding: 0
    spacing: 0
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: control.checked ? AppTheme.accent : AppTheme.current.unselectedControl

        Rectangle {
            anchors.centerIn: parent
            visible: control.checked
            width: 10
            height: 10
            radius: 5
            color: AppTheme.accent
        }
    }
    contentItem: Item {}

    // A screen reader's Toggle and Press (its role lists them once) do what a click does.
    Accessible.checkable: true
    Accessible.checked: checked
    function accessiblePressAction() { clicked() }
    function accessibleToggleAction() { clicked() }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    FocusRing {
        shown: control.visualFocus
        outset: 3
        radius: height / 2
    }
}
