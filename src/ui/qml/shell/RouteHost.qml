// SPDX-License-Identifier: MIT
import QtQuick
import QtQml.Models
import Quillmar

// One popup per route above home, in stack order.
Instantiator {
    // The item the popups measure themselves against (the window's content).
    required property Item popupParent

    model: AppNavigator
    delegate: RoutePopup {
        parent: popupParent // qmllint disable unqualified
    }
}
