// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// A busy sign that moves in twelve steps a turn. A continuously animated indicator makes
// the window draw as many frames as it can, which on a software renderer takes the CPU
// that a batch of photos needs; twenty steps a second keep the window visibly alive.
Item {
    id: spinner
    property bool running: visible
    required property color color
    property int size: 40

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator
    Accessible.name: Tr.t.accessibility.busy

    SvgIcon {
        id: spokes
        anchors.fill: parent
        name: "spinner"
        size: spinner.size
        color: spinner.color
    }
    Timer {
        interval: 50
        repeat: true
        running: spinner.running
        onTriggered: spokes.rotation = (spokes.rotation + 30) % 360
    }
}
