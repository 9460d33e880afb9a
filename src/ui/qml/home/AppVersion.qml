// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The footer: product name and version, and the source revision when the build has one.
Text {
    objectName: "appVersion"
    horizontalAlignment: Text.AlignHCenter
    font.pixelSize: 12
    color: AppTheme.current.footnoteText
}
