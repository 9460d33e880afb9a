// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls

// A single-colour icon from the app's own SVG set.
Item {
    id: icon
    property string name
    required property color color
    property int size: 24
    implicitWidth: size
    implicitHeight: size

    IconImage {
        anchors.fill: parent
        source: "qrc:/Quillmar/qml/icons/" + icon.name + ".svg"
        sourceSize.width: icon.size
        sourceSize.height: icon.size
        color: icon.color
    }
}
