// SPDX-License-Identifier: MIT
#include "startup/single_instance.h"

#include "base/utils/local_file_url.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>
#include <QWindow>

#include <utility>

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Application");

// What the desktop needs to let the running window take the focus: the start's own
// activation token (Wayland) or startup id (X11), passed on as the interface defines.
QVariantMap platformDataOfThisStart()
{
    QVariantMap data;
    if (const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    if (const QByteArray id = qgetenv("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(id));
    return data;
}
} // namespace

QString SingleInstance::objectPath(const QString &appId)
{
    QString path = QLatin1Char('/') + appId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::SingleInstance(QDBusConnection connection, QString appId, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_appId(std::move(appId))
{
}

SingleInstance::~SingleInstance()
{
    if (m_owner) {
        m_connection.unregisterService(m_appId);
        m_connection.unregisterObject(objectPath(m_appId));
    }
}

SingleInstance::Role SingleInstance::claim(const QStringList &files, int timeoutMs)
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return Role::Alone;

    // The object first, so that a start racing this one finds it as soon as the name is ours.
    const QString path = objectPath(m_appId);
    if (!m_connection.registerObject(path, this, QDBusConnection::ExportScriptableSlots))
        return Role::Alone;
    const auto reply = m_connection.interface()->registerService(
        m_appId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owner = true;
        return Role::Primary;
    }
    m_connection.unregisterObject(path);

    QDBusMessage call;
    if (files.isEmpty()) {
        call = QDBusMessage::createMethodCall(m_appId, path, kInterface, QStringLiteral("Activate"));
        call << platformDataOfThisStart();
    } else {
        QStringList uris;
        for (const QString &file : files)
            uris << localFileUrl(file).toString(QUrl::FullyEncoded);
        call = QDBusMessage::createMethodCall(m_appId, path, kInterface, QStringLiteral("Open"));
        call << uris << platformDataOfThisStart();
    }
    // An owner that is stuck or gone must not swallow the files: only a reply counts.
    const QDBusMessage answer = m_connection.call(call, QDBus::Block, timeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage ? Role::HandedOver : Role::Alone;
}

void SingleInstance::Activate(const QVariantMap &) { emit activationRequested(); }

void SingleInstance::Open(const QStringList &uris, const QVariantMap &)
{
    // An address that is no local file is passed on as written, so that it is reported
    // like any other file that cannot be opened instead of vanishing. A local file's path
    // keeps the bytes its address encodes, UTF-8 or not.
    QStringList files;
    for (const QString &uri : uris) {
        const QUrl url(uri);
        files << (url.isLocalFile() ? localFilePath(url) : uri);
    }
    if (!files.isEmpty())
        emit filesReceived(files);
    emit activationRequested();
}

void SingleInstance::ActivateAction(const QString &, const QVariantList &, const QVariantMap &)
{
    // The entry declares no actions; a call still brings the window up.
    emit activationRequested();
}

void raiseWindow(QWindow &window)
{
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.requestActivate();
}
