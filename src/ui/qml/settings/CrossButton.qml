// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quillmar

// A small close button drawn as a cross.
AbstractButton {
    id: button
    implicitWidth: 32
    implicitHeight: 32
    focusPolicy: Qt.StrongFocus
    Accessible.name: Tr.t.accessibility.close
    function accessiblePressAction() { clicked() }

    background: Rectangle {
        radius: width / 2
        color: button.pressed ? AppTheme.current.iconButtonPressed : "transparent"
    }
    contentItem: Item {
        Repeater {
            model: [45, -45]
            delegate: Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: 16
                height: 2
                radius: 1
                rotation: modelData
                color: AppTheme.current.text
            }
        }
    }
    FocusRing {
        shown: button.visualFocus
    }
}
