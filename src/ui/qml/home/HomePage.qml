import QtQuick
import QtQuick.Controls
import Quillmar

// The only screen.
Item {
    objectName: "homePage"
}
