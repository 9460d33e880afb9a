// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// The settings toggle: a round white knob on a track that is blue when on and grey when
// off. It only reports taps; its state always follows the binding on `checked`.
Switch {
    id: control
    checkable: false
    padding: 0
    spacing: 0
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight

    indicator: Rectangle {
        implicitWidth: 46
        implicitHeight: 26
        radius: height / 2
        color: control.checked ? AppTheme.accent : AppTheme.current.unselectedControl
        Behavior on color {
            ColorAnimation { duration: 200 }
        }

        Rectangle {
            objectName: "switchKnob"
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            width: 22
            height: 22
            radius: 11
            color: AppTheme.current.switchThumb
            Behavior on x {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
    }
    contentItem: Item {}

    // Screen readers press or toggle; both do what a click does.
    Accessible.onPressAction: clicked()
    Accessible.onToggleAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    FocusRing {
        shown: control.visualFocus
        outset: 3
        radius: height / 2
    }
}
