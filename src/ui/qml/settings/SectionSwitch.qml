// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// The settings toggle: a round white knob on a track that is blue when on and grey when
// off. It always shows `on`, the state of the setting it stands for: a toggle (tap, Space,
// Enter or a screen reader's action) only asks for the other state through
// `changeRequested`, and the switch then follows `on` again, so a change the app did not
// make never shows.
Switch {
    id: control
    property bool on
    signal changeRequested(bool wanted)

    checked: on
    onToggled: requestAndFollow()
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

    // By now `checked` shows the wanted state (the toolkit flips it before `toggled`);
    // binding it to `on` again shows the real one, also when the setting did not change.
    function requestAndFollow() {
        control.changeRequested(control.checked)
        control.checked = Qt.binding(() => control.on)
    }
    function toggleAsAClickDoes() {
        control.toggle()
        requestAndFollow()
    }
    // A screen reader's Toggle and Press, listed once by the check-box role, come here.
    Accessible.checkable: true
    Accessible.checked: checked
    function accessibleToggleAction() { toggleAsAClickDoes() }
    function accessiblePressAction() { toggleAsAClickDoes() }
    Keys.onReturnPressed: toggleAsAClickDoes()
    Keys.onEnterPressed: toggleAsAClickDoes()

    FocusRing {
        shown: control.visualFocus
        outset: 3
        radius: height / 2
    }
}
