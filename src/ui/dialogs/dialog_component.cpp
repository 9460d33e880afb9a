// SPDX-License-Identifier: MIT
#include "ui/dialogs/dialog_component.h"

namespace {
// Maps each dialog component to its QML file name, which dialogComponentUrl appends to the
// resource folder.
QString fileName(DialogComponent component)
{
    switch (component) {
    case DialogComponent::TextSheet:
        return QStringLiteral("TextSheet.qml");
    case DialogComponent::ImagePreviewGallery:
        return QStringLiteral("ImagePreviewGallery.qml");
    case DialogComponent::ColorModal:
        return QStringLiteral("QMColorModal.qml");
    case DialogComponent::CustomDialog:
        return QStringLiteral("CustomDialog.qml");
    case DialogComponent::SettingsModal:
        return QStringLiteral("SettingsModal.qml");
    case DialogComponent::LicenseDialog:
        return QStringLiteral("LicenseDialog.qml");
    }
    // Reached only by a value outside the enum; the URL is then the bare folder. Without a default
    // label, compilers can warn about an enumerator not handled.
    return {};
}
} // namespace

QUrl dialogComponentUrl(DialogComponent component)
{
    return QUrl(QStringLiteral("qrc:/Quillmar/qml/dialogs/") + fileName(component));
}
