// SPDX-License-Identifier: MIT
import QtQml

// The data of one settings row: its label and the control at its right end.
QtObject {
    property string title
    property Component trailing
    // A row the platform does not offer is left out of its group.
    property bool shown: true
}
