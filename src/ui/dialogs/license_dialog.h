// SPDX-License-Identifier: MIT
#pragma once

#include "base/constants/platform_family.h"
#include "texts/app_locale.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class TranslationsDialogsLicenseDialog;
class TranslationsButtons;

// The terms-and-privacy consent asked once on phones. Everything the dialog shows is
// taken when it opens, so a language switch behind it changes neither its texts nor the
// language of its links.
class LicenseDialog {
public:
    enum class LegalPage { TermsOfUse, Privacy };

    // Whether to ask now: on a phone that has not answered yet, and not while the question
    // is already up (a second copy under the first would be all the user sees after answering).
    static bool shouldAsk();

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

// What the consent dialog shows and does, taken when the dialog is made: a language
// switch behind it changes neither its texts nor the language of its links.
class LicenseTerms : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER m_title CONSTANT)
    Q_PROPERTY(QString content MEMBER m_content CONSTANT)
    Q_PROPERTY(QString tip MEMBER m_tip CONSTANT)
    Q_PROPERTY(QStringList permissions MEMBER m_permissions CONSTANT)
    Q_PROPERTY(QString paragraph MEMBER m_paragraph CONSTANT)
    Q_PROPERTY(QString cancelText MEMBER m_cancelText CONSTANT)
    Q_PROPERTY(QString agreeText MEMBER m_agreeText CONSTANT)

public:
    explicit LicenseTerms(QObject *parent = nullptr);

    // The user's answer is kept for the next start.
    Q_INVOKABLE static void answer(bool agreed);
    // "terms" or "privacy", the links of the paragraph; anything else is ignored.
    Q_INVOKABLE void openLink(const QString &link) const;

private:
    QString m_title;
    QString m_content;
    QString m_tip;
    QStringList m_permissions;
    QString m_paragraph;
    QString m_cancelText;
    QString m_agreeText;
    QUrl m_termsUrl;
    QUrl m_privacyUrl;
};
