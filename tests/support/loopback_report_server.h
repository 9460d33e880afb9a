// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A crash-report service on 127.0.0.1 for tests: it reads each HTTP request whole,
// keeps it, and answers with the status the test chose.
class LoopbackReportServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        // The event an envelope body carries: header line, item header line, payload.
        QJsonObject event() const
        {
            // The payload is taken from the third line alone, so it must be JSON written on one
            // line; a body of fewer lines, or a third line that does not parse, gives an empty
            // object.
            const QList<QByteArray> lines = body.split('\n');
            return lines.size() >= 3 ? QJsonDocument::fromJson(lines[2]).object() : QJsonObject();
        }
    };

    QList<Request> requests;
    int connections = 0;
    int status = 200;

    LoopbackReportServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }

    // Port 0 lets the system pick a free port, which port() then tells.
    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void close() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    QString dsn(const QString &publicKey, quint16 port) const
    {
        return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(publicKey).arg(port);
    }
    QString dsn(const QString &publicKey) const { return dsn(publicKey, port()); }

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;

    void readFrom(QTcpSocket *socket)
    {
        // A request may arrive over several readyRead signals, so its bytes gather here, per
        // socket, until it is whole.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // Splitting at '\n' leaves a '\r' at the end of each line; trimming takes it off.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without this header the length is 0 and the request ends at the blank line.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 is the length of "\r\n\r\n". With headerEnd at 100 and a length of 20, nothing is
        // taken before 124 bytes are in; until then the buffer stays as it is and the headers are
        // parsed afresh at the next signal.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        // Kept before the answer is written, so a test that has seen the reply finds its request
        // here.
        requests << request;
        const QByteArray reply = "{}";
        socket->write("HTTP/1.1 " + QByteArray::number(status)
            + " Status\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.size())
            + "\r\n\r\n" + reply);
        socket->flush();
    }
};
