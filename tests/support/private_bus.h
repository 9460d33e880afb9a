// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A session bus of the test's own (a dbus-daemon it starts), so that no test meets the
// desktop's bus or the services on it. Stopped when destroyed.
class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus() { stop(); }

    // Starts the daemon with `configuration` (a session bus by default, or
    // "--config-file=…"); answers whether the daemon could start here at all. Its address
    // is known once it has printed it (empty if it did not within 10 s).
    bool start(const QString &configuration = QStringLiteral("--session"))
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { configuration, QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted())
            return false;
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return true;
    }
    void stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    QString address() const { return m_address; }
    qint64 processId() const { return m_daemon.processId(); }
    // A new connection to the bus, under a name of its own.
    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("test-%1").arg(++m_connections));
    }

private:
    QProcess m_daemon;
    QString m_address;
    int m_connections = 0;
};
