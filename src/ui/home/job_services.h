// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/email_composer.h"
#include "core/platform/hand_out_folder.h"
#include "core/platform/platform_services.h"
#include "engine/encode/output_format.h"

#include <functional>

// What the home screen's jobs ask of the platform and of the user's choices. The app
// hands in the process-wide services; tests hand in their own fakes, so no test has to
// swap and restore anything global.
struct JobServices {
    std::function<ImagePicker &()> imagePicker;
    std::function<FolderPicker &()> folderPicker;
    // Called from worker threads while a save stores its results.
    std::function<AlbumSaver &()> albumSaver;
    std::function<PermissionChecker &()> permissionChecker;
    std::function<AppSettingsOpener &()> appSettingsOpener;
    std::function<EmailComposer &()> emailComposer;
    // Where files handed to other applications are written; called from worker threads.
    std::function<HandOutFolder &()> handOutFolder;
    // The format the user chose for saved photos, read when a save starts.
    std::function<OutputFormat()> outputFormat;
    // Phones store into the photo album; desktops into a folder the user picks.
    bool storesInAlbum = false;

    // The services of the running app. Looked up at each use, because the UI installs its
    // own pickers after the screen's state may already exist.
    static JobServices platform();
};
