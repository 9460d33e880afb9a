// SPDX-License-Identifier: MIT
import QtQuick
import Quillmar

// The theme part of the settings sheet: the automatic switch and, when the mode is
// fixed, the light and dark choice.
Column {
    id: section
    readonly property int mode: SettingsController.themeMode

    spacing: 16
    onModeChanged: SettingsSheet.themePartBuilt()
    Component.onCompleted: SettingsSheet.themePartBuilt()

    MineSectionGroup {
        objectName: "autoModeGroup"
        width: section.width
        title: Tr.t.themes.dark
        description: Tr.t.themes.description

        MineSectionModel {
            objectName: "autoModeRow"
            title: Tr.t.themes.system
            trailing: SectionSwitch {
                objectName: "autoModeSwitch"
                Accessible.name: Tr.t.themes.system
                on: SettingsController.themeMode === ThemeMode.System
                onChangeRequested: wanted => SettingsSheet.setAutoMode(wanted)
            }
        }
    }

    Loader {
        objectName: "manualModeLoader"
        width: section.width
        active: section.mode !== ThemeMode.System
        visible: active
        sourceComponent: MineSectionGroup {
            objectName: "manualModeGroup"
            title: Tr.t.themes.manual

            MineSectionModel {
                objectName: "lightModeRow"
                title: Tr.t.themes.light
                trailing: SectionRadio {
                    objectName: "lightModeRadio"
                    Accessible.name: Tr.t.themes.light
                    checked: SettingsController.themeMode === ThemeMode.Light
                    onClicked: SettingsController.switchThemeMode(ThemeMode.Light)
                }
            }
            MineSectionModel {
                objectName: "darkModeRow"
                title: Tr.t.themes.dark
                trailing: SectionRadio {
                    objectName: "darkModeRadio"
                    Accessible.name: Tr.t.themes.dark
                    checked: SettingsController.themeMode === ThemeMode.Dark
                    onClicked: SettingsController.switchThemeMode(ThemeMode.Dark)
                }
            }
        }
    }
}
