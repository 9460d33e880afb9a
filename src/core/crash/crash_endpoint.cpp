// SPDX-License-Identifier: MIT
#include "core/crash/crash_endpoint.h"

// Splits the endpoint key into what a request needs: the URL to post to and the header value that
// carries the public key. Parsing gives a result only if the scheme is http or https, host and
// user name are present, and the last path segment is a number.
std::optional<CrashEndpoint> parseCrashEndpoint(const QString &dsn)
{
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))
        || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    const QString project = path.mid(lastSlash + 1);
    // For "/relay/42" the project is "42" and the prefix "/relay", so the posted path becomes
    // "/relay/api/42/envelope/".
    const QString prefix = path.left(lastSlash < 0 ? 0 : lastSlash);
    bool numeric = false;
    project.toULongLong(&numeric);
    if (!numeric)
        return std::nullopt;

    CrashEndpoint endpoint;
    endpoint.publicKey = url.userName();
    endpoint.envelopeUrl.setScheme(url.scheme());
    endpoint.envelopeUrl.setHost(url.host());
    // port() is -1 when the key names none, which setPort() takes as unset.
    endpoint.envelopeUrl.setPort(url.port());
    endpoint.envelopeUrl.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
    return endpoint;
}

QByteArray CrashEndpoint::authHeader(const QString &clientName) const
{
    return QByteArrayLiteral("Sentry sentry_version=7, sentry_client=") + clientName.toUtf8()
        + QByteArrayLiteral(", sentry_key=") + publicKey.toUtf8();
}
