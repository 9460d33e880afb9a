// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The grip at the top of a sheet that can be dragged away.
Item {
    implicitWidth: 32
    implicitHeight: 22
    Rectangle {
        anchors.centerIn: parent
        width: 32
        height: 4
        radius: 2
        color: AppTheme.current.dragHandle
    }
}
