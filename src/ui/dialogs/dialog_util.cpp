// SPDX-License-Identifier: MIT
#include "ui/dialogs/dialog_util.h"

#include "base/utils/string_util.h"
#include "ui/dialogs/dialog_component.h"
#include "ui/dialogs/license_dialog.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/shell/app_navigator.h"

#include <QJSEngine>
#include <QVariantList>

DialogUtil *DialogUtil::create(QQmlEngine *, QJSEngine *)
{
    static DialogUtil *util = new DialogUtil;
    QJSEngine::setObjectOwnership(util, QJSEngine::CppOwnership);
    return util;
}

void DialogUtil::showBottomSheetDialog(const QString &text)
{
    RouteSpec route;
    route.name = QStringLiteral("textSheet");
    route.kind = RouteSpec::BottomSheet;
    route.source = dialogComponentUrl(DialogComponent::TextSheet);
    route.properties = { { QStringLiteral("text"), text } };
    route.dismissOnOutsideTap = true;
    route.dismissOnDrag = true;
    route.showDragHandle = true;
    route.maxHeightFactor = 0.7;
    AppNavigator::key().push(std::move(route));
}

void DialogUtil::showImagePreviewDialog(const QList<QUrl> &images, int initialPage)
{
    QVariantList sources;
    for (const QUrl &image : images)
        sources << image;
    RouteSpec route;
    route.name = QStringLiteral("gallery");
    route.kind = RouteSpec::FullWindow;
    route.source = dialogComponentUrl(DialogComponent::ImagePreviewGallery);
    route.properties = { { QStringLiteral("sources"), sources }, { QStringLiteral("initialPage"), initialPage } };
    route.dismissOnOutsideTap = true;
    AppNavigator::key().push(std::move(route));
}

void DialogUtil::releaseGalleryImages(const QUrl &firstPage)
{
    if (firstPage.scheme() == QLatin1String("image")
        && firstPage.host() == QLatin1String(StampedImageProvider::kProviderId))
        StampedImageProvider::release(firstPage);
}

void DialogUtil::showQMColorModal(quint32 value, std::function<void(quint32)> onSelected)
{
    RouteSpec route;
    route.name = QStringLiteral("colorSheet");
    route.kind = RouteSpec::BottomSheet;
    route.source = dialogComponentUrl(DialogComponent::ColorModal);
    route.properties = { { QStringLiteral("value"), value } };
    route.dismissOnOutsideTap = false;
    route.dismissOnDrag = false;
    route.actions[RouteAction::Select]
        = [onSelected = std::move(onSelected)](const QVariant &argument) { onSelected(argument.toUInt()); };
    AppNavigator::key().push(std::move(route));
}

void DialogUtil::showCustomDialog(const QString &title, const QString &content, const QString &cancelText,
    const QString &confirmText, std::function<void()> onConfirm)
{
    RouteSpec route;
    route.name = QStringLiteral("customDialog");
    route.kind = RouteSpec::Dialog;
    route.source = dialogComponentUrl(DialogComponent::CustomDialog);
    route.properties = {
        { QStringLiteral("title"), title },
        { QStringLiteral("content"), content },
        { QStringLiteral("showTitle"), StringUtil::isNotBlank(title) },
        { QStringLiteral("showContent"), StringUtil::isNotBlank(content) },
        { QStringLiteral("cancelText"), cancelText },
        { QStringLiteral("confirmText"), confirmText },
    };
    route.dismissOnOutsideTap = false;
    route.actions[RouteAction::Confirm] = [onConfirm = std::move(onConfirm)](const QVariant &) { onConfirm(); };
    AppNavigator::key().push(std::move(route));
}

void DialogUtil::showSettingsModal()
{
    RouteSpec route;
    route.name = QStringLiteral("settings");
    route.kind = RouteSpec::BottomSheet;
    route.source = dialogComponentUrl(DialogComponent::SettingsModal);
    route.dismissOnOutsideTap = false;
    route.dismissOnDrag = false;
    route.maxHeightFactor = 0.8;
    AppNavigator::key().push(std::move(route));
}

void DialogUtil::showLicenseDialog() { LicenseDialog::show(); }
