// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Where reports go and how they are signed, read from the build's endpoint key
// ("https://<public key>@<host>[:port]/[path/]<project>"). The key is a secret of the
// build: nothing here prints it, and QDebug streaming is deliberately not offered.
struct CrashEndpoint {
    QUrl envelopeUrl; // <scheme>://<host>[:port]/[path/]api/<project>/envelope/
    QString publicKey;

    // The value of the authentication header of every request.
    QByteArray authHeader(const QString &clientName) const;
};

// Absent when the key is not of that shape; the caller then reports nothing.
std::optional<CrashEndpoint> parseCrashEndpoint(const QString &dsn);
