// SPDX-License-Identifier: MIT
#include "ui/dialogs/license_dialog.h"

#include "base/constants/qm_env.h"
#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"
#include "core/i18n/translations.h"
#include "core/platform/platform_services.h"
#include "core/runtime/app_config.h"
#include "ui/dialogs/dialog_component.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

namespace {
const QString kTermsLink = QStringLiteral("terms");
const QString kPrivacyLink = QStringLiteral("privacy");
const QString kRouteName = QStringLiteral("licenseDialog");

void answer(bool agreed)
{
    SettingsController::instance().answerConsent(agreed);
    NavigatorUtil::pop();
}

QString link(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
        .arg(href, AppTheme::instance().current().dialogAction.name(), text.toHtmlEscaped());
}
} // namespace

void LicenseDialog::show()
{
    if (!isMobile())
        return;
    const bool answered = SettingsController::instance().consentAnswered();
    printDebugLog(QStringLiteral("isContainsKey: ") + (answered ? QStringLiteral("true") : QStringLiteral("false")));
    if (answered)
        return;
    // Asked again while it is up, it stays one question: a second copy under the first
    // would be all the user sees after answering.
    if (AppNavigator::key().routeNames().contains(kRouteName))
        return;

    const Translations &tr = LocaleSettings::instance().translations();
    const auto &texts = tr.dialogs().licenseDialog();
    const QString appName = Translations::appName(AppConfig::shared().flavor);
    const QUrl termsUrl = legalPageUrl(LegalPage::TermsOfUse, tr.locale());
    const QUrl privacyUrl = legalPageUrl(LegalPage::Privacy, tr.locale());

    RouteSpec route;
    route.name = kRouteName;
    route.kind = RouteSpec::Dialog;
    route.source = dialogComponentUrl(DialogComponent::LicenseDialog);
    route.properties = {
        { QStringLiteral("title"), texts.licenseDialogTitle() },
        { QStringLiteral("content"), texts.licenseDialogContentContent(appName) },
        { QStringLiteral("tip"), texts.licenseDialogContentTip() },
        { QStringLiteral("permissions"), permissionLines(texts, appName, currentOs()) },
        { QStringLiteral("paragraph"), agreementParagraph(texts) },
        { QStringLiteral("cancelText"), tr.buttons().cancel() },
        { QStringLiteral("agreeText"), tr.buttons().agree() },
    };
    route.dismissOnOutsideTap = false;
    route.actions[RouteAction::Agree] = [](const QVariant &) { answer(true); };
    route.actions[RouteAction::Cancel] = [](const QVariant &) { answer(false); };
    route.actions[RouteAction::OpenLink] = [termsUrl, privacyUrl](const QVariant &which) {
        if (which.toString() == kTermsLink)
            openIfPossible(termsUrl);
        else if (which.toString() == kPrivacyLink)
            openIfPossible(privacyUrl);
    };
    AppNavigator::key().push(std::move(route));
}

QStringList LicenseDialog::permissionLines(
    const TranslationsDialogsLicenseDialog &texts, const QString &appName, PlatformOs os)
{
    QList<AppNameText> items;
    if (os == PlatformOs::Android)
        items = texts.androidPermissions();
    else if (os == PlatformOs::IOS)
        items = texts.iosPermissions();
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << QString::number(i + 1) + QStringLiteral(". ") + items[i](appName);
    return lines;
}

QString LicenseDialog::agreementParagraph(const TranslationsDialogsLicenseDialog &texts)
{
    // Each link follows its key, not its wording: the Chinese texts of the two keys read
    // the other way round.
    return texts.licenseDialogContentPrefix().toHtmlEscaped()
        + link(kTermsLink, texts.licenseDialogContentUserAgreement()) + texts.licenseDialogContentAnd().toHtmlEscaped()
        + link(kPrivacyLink, texts.licenseDialogContentPrivacyAgreement())
        + texts.licenseDialogContentSuffix().toHtmlEscaped();
}

QUrl LicenseDialog::legalPageUrl(LegalPage page, AppLocale locale)
{
    const QString path
        = page == LegalPage::TermsOfUse ? QStringLiteral("/legal/terms-of-use/") : QStringLiteral("/legal/privacy/");
    return QUrl(QmEnv::websiteRoot() + appLocaleLanguageCode(locale) + path);
}

void LicenseDialog::openIfPossible(const QUrl &url)
{
    UrlOpener &opener = PlatformServices::urlOpener();
    if (opener.canLaunch(url))
        opener.launch(url);
}
