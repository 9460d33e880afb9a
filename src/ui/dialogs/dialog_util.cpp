// SPDX-License-Identifier: MIT
#include "ui/dialogs/dialog_util.h"

#include "ui/dialogs/license_dialog.h"
#include "ui/dialogs/stamped_image_provider.h"

#include <QJSEngine>

// Passes calls from QML on to StampedImageProvider and LicenseDialog through one object that C++
// keeps.
DialogUtil *DialogUtil::create(QQmlEngine *, QJSEngine *)
{
    static DialogUtil *util = new DialogUtil;
    QJSEngine::setObjectOwnership(util, QJSEngine::CppOwnership);
    return util;
}

void DialogUtil::releaseGalleryImages(const QUrl &firstPage)
{
    // In an image URL the provider id stands as the host, so a page from elsewhere, such as a
    // file, releases nothing.
    if (firstPage.scheme() == QLatin1String("image")
        && firstPage.host() == QLatin1String(StampedImageProvider::kProviderId))
        StampedImageProvider::release(firstPage);
}

bool DialogUtil::consentNeeded() { return LicenseDialog::shouldAsk(); }
