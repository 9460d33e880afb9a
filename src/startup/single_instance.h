// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QWindow;

// One window for every start of the app. The first start owns the app id's name on the
// session bus and serves org.freedesktop.Application there; a later start hands its files to
// that window and ends. Without a session bus (or with an owner that does not answer) every
// start opens a window of its own, as before.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    enum class Role {
        Primary, // owns the name: show the window, serve later starts
        HandedOver, // another window took the files: end without a window
        Alone, // no bus, or no answer: show a window of our own
    };

    // The object path that org.freedesktop.Application asks for: the id with '/' for '.'.
    static QString objectPath(const QString &appId);

    SingleInstance(QDBusConnection connection, QString appId, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or hands `files` (absolute paths) to its owner. `timeoutMs` bounds the
    // wait for an owner that hangs.
    Role claim(const QStringList &files, int timeoutMs = 5000);

public slots:
    // org.freedesktop.Application, as a later start (or the desktop) calls it.
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(
        const QString &name, const QVariantList &parameter, const QVariantMap &platformData);

signals:
    // The files another start asked to open, in its order (addresses that are not local
    // files as they were given).
    void filesReceived(const QStringList &files);
    // The window should come to the front.
    void activationRequested();

private:
    QDBusConnection m_connection;
    QString m_appId;
    bool m_owner = false;
};

// Brings the window back from the task bar, to the front and into focus (as far as the
// window manager lets an app do that).
void raiseWindow(QWindow &window);
