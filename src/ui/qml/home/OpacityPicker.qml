// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The opacity slider, 0.3 to 1.0 in steps of 0.1, with the value beside it.
BaseFormItem {
    id: item
    required property FormField field
    required property HomePageState homeState

    label: Tr.t.homePage.opacityLabel

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Slider {
            id: slider
            objectName: "opacitySlider"
            Layout.fillWidth: true
            from: 0.3
            to: 1.0
            stepSize: 0.1
            snapMode: Slider.SnapAlways
            value: item.field.value
            activeFocusOnTab: true
            Accessible.name: item.label
            // A screen reader's steps (the slider role lists them once) move it as the arrows do.
            function accessibleIncreaseAction() {
                increase();
                moved();
            }
            function accessibleDecreaseAction() {
                decrease();
                moved();
            }
            onMoved: item.field.didChange(value)

            background: Item {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 200
                implicitHeight: 4
                width: slider.availableWidth
                height: 4
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: AppTheme.highlight
                }
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: AppTheme.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 20
                implicitHeight: 20
                radius: 10
                color: AppTheme.accent
                // With the keyboard on it, a halo and a ring set apart from the thumb: a ring
                // right on the blue thumb was hard to see.
                Rectangle {
                    objectName: "opacityFocusHalo"
                    visible: slider.visualFocus
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    z: -1
                    color: AppTheme.current.tilePressed
                }
                FocusRing {
                    shown: slider.visualFocus
                    outset: 4
                    radius: height / 2
                }
            }

            ToolTip {
                id: tooltip
                objectName: "opacityTooltip"
                parent: slider.handle
                visible: slider.pressed
                // Above the thumb, unless it would lie over the field's label (at the left
                // end): then beside the thumb.
                readonly property bool besideThumb: slider.x + slider.handle.x + (slider.handle.width - implicitWidth) / 2
                                                    < item.labelEnd + 8
                x: besideThumb ? slider.handle.width + 6 : (slider.handle.width - implicitWidth) / 2
                y: besideThumb ? (slider.handle.height - implicitHeight) / 2 : -implicitHeight - 6
                text: item.homeState.opacityTooltipText(slider.value)
                background: Rectangle {
                    color: AppTheme.accent
                }
                contentItem: Text {
                    text: tooltip.text
                    color: AppTheme.current.onAccent
                }
            }
        }

        Text {
            objectName: "opacityValue"
            Layout.preferredWidth: 36
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 15
            color: AppTheme.current.text
            text: item.homeState.opacityValueText(item.field.value)
        }
    }
}
