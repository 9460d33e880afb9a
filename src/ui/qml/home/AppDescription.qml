// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The privacy note: nothing leaves the device.
Text {
    objectName: "appDescription"
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    font.pixelSize: 12
    color: AppTheme.error
    text: Tr.t.homePage.description
}
