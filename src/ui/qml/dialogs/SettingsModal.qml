import QtQuick
import QtQuick.Controls
import Quillmar

// The settings sheet.
Item {
    id: sheet
    objectName: "settingsModal"
    property int routeId
    implicitWidth: 400
    implicitHeight: 300
}
