// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/email_composer.h"

#include <QDBusConnection>
#include <QObject>

struct DesktopEmailComposerOptions {
    QStringList programPaths; // where xdg-email is looked for; empty: PATH
    int portalTimeoutMs = 5000; // how long a portal that does not reply is waited for
    // How long xdg-email may run before the compose window is taken for open: with some mail
    // clients it only ends when the client does.
    int mailerSettleMs = 10000;
};

// Asks the desktop portal (org.freedesktop.portal.Email on the session bus) for a compose
// window, handing it the attachments as open files, so that a sandboxed mail client can read
// them. When no portal answers, or it fails, xdg-email is run instead (an argument list, no
// shell), given what it cannot misread (see MailerArguments): attachments whose paths it
// would are handed to it as links with plain names beside them. Requests still open when
// the composer is destroyed end without calling `done`.
class DesktopEmailComposer final : public QObject, public EmailComposer {
public:
    explicit DesktopEmailComposer(
        QDBusConnection bus = QDBusConnection::sessionBus(), DesktopEmailComposerOptions options = {});

    void compose(const QStringList &attachmentPaths, const QString &subject, const QString &parentWindow,
        std::function<void(const ComposeOutcome &)> done) override;

private:
    QDBusConnection m_bus;
    DesktopEmailComposerOptions m_options;
};
