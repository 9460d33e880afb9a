// SPDX-License-Identifier: MIT
#pragma once

#include "base/constants/platform_family.h"
#include "core/i18n/app_locale.h"

#include <QStringList>
#include <QUrl>

class TranslationsDialogsLicenseDialog;
class TranslationsButtons;

// The terms-and-privacy consent asked once on phones. Everything the dialog shows is
// taken when it opens, so a language switch behind it changes neither its texts nor the
// language of its links.
class LicenseDialog {
public:
    enum class LegalPage { TermsOfUse, Privacy };

    // Opens the dialog on a phone that has not answered yet; otherwise does nothing.
    static void show();

    // "1. ..." per permission the platform asks for; no lines outside the phones.
    static QStringList permissionLines(
        const TranslationsDialogsLicenseDialog &texts, const QString &appName, PlatformOs os);
    // The paragraph with the two links as rich text; the links are "terms" and "privacy".
    static QString agreementParagraph(const TranslationsDialogsLicenseDialog &texts);
    // Built only from the build's site root and a supported language, never from text
    // that reaches the dialog.
    static QUrl legalPageUrl(LegalPage page, AppLocale locale);
    // A link the platform cannot open is ignored without a word.
    static void openIfPossible(const QUrl &url);
};
