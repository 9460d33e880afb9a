// SPDX-License-Identifier: MIT
#include "ui/home/job_services.h"

#include "base/constants/platform_family.h"
#include "ui/settings/settings_controller.h"

JobServices JobServices::platform()
{
    return JobServices {
        .imagePicker = []() -> ImagePicker & { return PlatformServices::imagePicker(); },
        .folderPicker = []() -> FolderPicker & { return PlatformServices::folderPicker(); },
        .albumSaver = []() -> AlbumSaver & { return PlatformServices::albumSaver(); },
        .permissionChecker = []() -> PermissionChecker & { return PlatformServices::permissionChecker(); },
        .appSettingsOpener = []() -> AppSettingsOpener & { return PlatformServices::appSettingsOpener(); },
        .outputFormat = [] { return SettingsController::instance().outputFormat(); },
        .storesInAlbum = isMobile(),
    };
}
