// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

// The QML files pushed above the home screen. Routes name their component here rather
// than by a URL, so that a moved or renamed file is one edit and a test walks them all.
enum class DialogComponent { TextSheet, ImagePreviewGallery, ColorModal, CustomDialog, SettingsModal, LicenseDialog };

inline constexpr DialogComponent kAllDialogComponents[]
    = { DialogComponent::TextSheet, DialogComponent::ImagePreviewGallery, DialogComponent::ColorModal,
          DialogComponent::CustomDialog, DialogComponent::SettingsModal, DialogComponent::LicenseDialog };

QUrl dialogComponentUrl(DialogComponent component);
