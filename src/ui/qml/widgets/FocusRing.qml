// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The keyboard focus mark: an accent outline just outside its parent, shown only while
// `shown` (normally the control's visualFocus or activeFocus). The accent keeps more than
// 3:1 against the window, the sheets and the photos' dark scrim in both themes.
Rectangle {
    property bool shown: false
    property real outset: 2

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -outset
    visible: shown
    color: "transparent"
    radius: parent && parent.radius !== undefined ? parent.radius + outset : outset // qmllint disable type
    border.width: 2
    border.color: AppTheme.current.focusRing
    z: 100
}
