// SPDX-License-Identifier: MIT
#include "core/platform/platform_services.h"

#include "base/constants/platform_family.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/desktop_email_composer.h"
#include "core/platform/desktop_services.h"
#include "core/platform/phone_services.h"

#include <stdexcept>

namespace {
// Holds the process's one instance of each platform service and hands out references to them. The
// getters and setters all reach the same set through services(). Most getters build a default when
// their slot is empty, while the two pickers have none and throw until one is installed. A setter
// destroys the service it replaces, so a reference taken from a getter is valid only until the
// next call of the matching setter. Install replacements before other code starts to use or keep a
// service.
struct Services {
    std::unique_ptr<ImagePicker> imagePicker;
    std::unique_ptr<FolderPicker> folderPicker;
    std::unique_ptr<AlbumSaver> albumSaver;
    std::unique_ptr<PermissionChecker> permissionChecker;
    std::unique_ptr<AppSettingsOpener> appSettingsOpener;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<SystemAppearance> systemAppearance;
    // The header only forward-declares CrashReporter and EmailComposer. Their full definitions
    // must be included here, since a unique_ptr needs them to delete its object.
    std::unique_ptr<CrashReporter> crashReporter;
    std::unique_ptr<EmailComposer> emailComposer;
};

Services &services()
{
    // Built on the first call, so the set is ready even for code that runs during static
    // initialisation.
    static Services instance;
    return instance;
}

template <typename T> T &installed(const std::unique_ptr<T> &service, const char *what)
{
    // `what` begins the message: "the image picker used before the UI installed it".
    if (!service)
        throw std::logic_error(std::string(what) + " used before the UI installed it");
    return *service;
}
} // namespace

ImagePicker &PlatformServices::imagePicker() { return installed(services().imagePicker, "the image picker"); }

FolderPicker &PlatformServices::folderPicker() { return installed(services().folderPicker, "the folder picker"); }

// Has no setter, so phones and desktops alike get PicturesAlbumSaver.
AlbumSaver &PlatformServices::albumSaver()
{
    auto &service = services().albumSaver;
    if (!service)
        service = std::make_unique<PicturesAlbumSaver>();
    return *service;
}

PermissionChecker &PlatformServices::permissionChecker()
{
    auto &service = services().permissionChecker;
    if (!service) {
        // The platform is asked only while the slot is empty; the choice then stays until a setter
        // replaces it.
        if (isMobile())
            service = std::make_unique<PicturesPermissionChecker>();
        else
            service = std::make_unique<DesktopPermissionChecker>();
    }
    return *service;
}

AppSettingsOpener &PlatformServices::appSettingsOpener()
{
    auto &service = services().appSettingsOpener;
    if (!service)
        service = std::make_unique<DesktopAppSettingsOpener>();
    return *service;
}

UrlOpener &PlatformServices::urlOpener()
{
    auto &service = services().urlOpener;
    if (!service)
        service = std::make_unique<DesktopUrlOpener>();
    return *service;
}

SystemAppearance &PlatformServices::systemAppearance()
{
    auto &service = services().systemAppearance;
    if (!service)
        service = std::make_unique<PaletteSystemAppearance>();
    return *service;
}

CrashReporter &PlatformServices::crashReporter()
{
    auto &service = services().crashReporter;
    // Callers can use the reporter without a null check, whether or not one was installed.
    if (!service)
        service = std::make_unique<DisabledCrashReporter>();
    return *service;
}

EmailComposer &PlatformServices::emailComposer()
{
    auto &service = services().emailComposer;
    if (!service)
        service = std::make_unique<DesktopEmailComposer>();
    return *service;
}

void PlatformServices::setImagePicker(std::unique_ptr<ImagePicker> service)
{
    // Installing null empties the slot, and the getter throws again.
    services().imagePicker = std::move(service);
}
void PlatformServices::setFolderPicker(std::unique_ptr<FolderPicker> service)
{
    services().folderPicker = std::move(service);
}
void PlatformServices::setPermissionChecker(std::unique_ptr<PermissionChecker> service)
{
    // Null brings the default back: the next call of the getter builds a new one.
    services().permissionChecker = std::move(service);
}
void PlatformServices::setAppSettingsOpener(std::unique_ptr<AppSettingsOpener> service)
{
    services().appSettingsOpener = std::move(service);
}
void PlatformServices::setUrlOpener(std::unique_ptr<UrlOpener> service) { services().urlOpener = std::move(service); }
void PlatformServices::setSystemAppearance(std::unique_ptr<SystemAppearance> service)
{
    // Connections to the old object's changed() end with it and do not move to the new one, so
    // listeners have to connect again.
    services().systemAppearance = std::move(service);
}
void PlatformServices::setCrashReporter(std::unique_ptr<CrashReporter> service)
{
    services().crashReporter = std::move(service);
}
void PlatformServices::setEmailComposer(std::unique_ptr<EmailComposer> service)
{
    // By the contract of EmailComposer::compose, a request still open in the old composer may now
    // never run its `done`.
    services().emailComposer = std::move(service);
}
