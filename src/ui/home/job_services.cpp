// SPDX-License-Identifier: MIT
#include "ui/home/job_services.h"

#include "base/constants/platform_family.h"
#include "ui/settings/settings_controller.h"

#include <QCoreApplication>

namespace {
// The app's one hand-out folder, emptied and removed when the app quits: the files in it
// were handed to other applications, which have read them or copied them by then.
HandOutFolder &appHandOutFolder()
{
    static HandOutFolder folder;
    static const QMetaObject::Connection removedAtQuit
        = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { folder.remove(); });
    return folder;
}
} // namespace

JobServices JobServices::platform()
{
    return JobServices {
        .imagePicker = []() -> ImagePicker & { return PlatformServices::imagePicker(); },
        .folderPicker = []() -> FolderPicker & { return PlatformServices::folderPicker(); },
        .albumSaver = []() -> AlbumSaver & { return PlatformServices::albumSaver(); },
        .permissionChecker = []() -> PermissionChecker & { return PlatformServices::permissionChecker(); },
        .appSettingsOpener = []() -> AppSettingsOpener & { return PlatformServices::appSettingsOpener(); },
        .emailComposer = []() -> EmailComposer & { return PlatformServices::emailComposer(); },
        .handOutFolder = []() -> HandOutFolder & { return appHandOutFolder(); },
        .outputFormat = [] { return SettingsController::instance().outputFormat(); },
        .storesInAlbum = isMobile(),
    };
}
