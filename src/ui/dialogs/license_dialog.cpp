// SPDX-License-Identifier: MIT
#include "ui/dialogs/license_dialog.h"

#include "base/constants/qm_env.h"
#include "base/logger/logger.h"
#include "core/i18n/locale_settings.h"
#include "core/i18n/translations.h"
#include "core/platform/platform_services.h"
#include "core/runtime/app_config.h"
#include "ui/settings/settings_controller.h"
#include "ui/shell/app_navigator.h"
#include "ui/theme/app_theme.h"

namespace {
// Decides whether the consent question is put, gathers what its dialog shows, and acts on the
// answer and the links. The LicenseTerms constructor reads the translations once and has the
// static LicenseDialog helpers build the numbered permissions, the rich-text paragraph and the two
// page URLs. The paragraph's links carry only the short keys below, which openLink() matches to
// the stored URLs. The answer goes to SettingsController, which shouldAsk() consults before the
// question is put again.
const QString kTermsLink = QStringLiteral("terms");
const QString kPrivacyLink = QStringLiteral("privacy");
const QString kRouteName = QStringLiteral("licenseDialog");

// Only `text` is escaped; `href` enters the markup as it is, so callers pass the fixed keys. The
// colour is the theme's at the moment of the call and stays in the finished string.
QString link(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
        .arg(href, AppTheme::instance().current().dialogAction.name(), text.toHtmlEscaped());
}
} // namespace

bool LicenseDialog::shouldAsk()
{
    if (!isMobile())
        return false;
    const bool answered = SettingsController::instance().consentAnswered();
    printDebugLog(QStringLiteral("isContainsKey: ") + (answered ? QStringLiteral("true") : QStringLiteral("false")));
    return !answered && !AppNavigator::key().routeNames().contains(kRouteName);
}

LicenseTerms::LicenseTerms(QObject *parent)
    : QObject(parent)
{
    // The properties are CONSTANT and have no change signal, so every member has to be filled
    // here, before QML reads it.
    const Translations &tr = LocaleSettings::instance().translations();
    const auto &texts = tr.dialogs().licenseDialog();
    const QString appName = Translations::appName(AppConfig::shared().flavor);
    m_title = texts.licenseDialogTitle();
    m_content = texts.licenseDialogContentContent(appName);
    m_tip = texts.licenseDialogContentTip();
    m_permissions = LicenseDialog::permissionLines(texts, appName, currentOs());
    m_paragraph = LicenseDialog::agreementParagraph(texts);
    m_cancelText = tr.buttons().cancel();
    m_agreeText = tr.buttons().agree();
    m_termsUrl = LicenseDialog::legalPageUrl(LicenseDialog::LegalPage::TermsOfUse, tr.locale());
    m_privacyUrl = LicenseDialog::legalPageUrl(LicenseDialog::LegalPage::Privacy, tr.locale());
}

void LicenseTerms::answer(bool agreed) { SettingsController::instance().answerConsent(agreed); }

void LicenseTerms::openLink(const QString &link) const
{
    if (link == kTermsLink)
        LicenseDialog::openIfPossible(m_termsUrl);
    else if (link == kPrivacyLink)
        LicenseDialog::openIfPossible(m_privacyUrl);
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
    // Each item is called with the app name to give its text, and the numbers start at 1 although
    // the index starts at 0.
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
    // Nothing is put between the site root and the language code, so the root has to bring its own
    // separator; `path` starts with one, which makes "en" and the privacy page
    // "en/legal/privacy/".
    return QUrl(QmEnv::websiteRoot() + appLocaleLanguageCode(locale) + path);
}

void LicenseDialog::openIfPossible(const QUrl &url)
{
    UrlOpener &opener = PlatformServices::urlOpener();
    if (opener.canLaunch(url))
        opener.launch(url);
}
