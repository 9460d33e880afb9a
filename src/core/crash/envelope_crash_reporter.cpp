// SPDX-License-Identifier: MIT
#include "core/crash/envelope_crash_reporter.h"

#include "base/constants/platform_family.h"
#include "core/crash/fatal_signal_report.h"
#include "core/runtime/app_config.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSysInfo>

namespace {
// A breadcrumb longer than this is cut: a log line is a hint, not a document.
constexpr qsizetype kLongestBreadcrumb = 1024;
// The same error arriving twice within this time is one report: the toolkit hook hands
// an error on from two handlers, and an error record and its hook report come together.
constexpr qint64 kRepeatWindowMs = 2000;
constexpr int kTransferTimeoutMs = 30000;
const QString kClientName = QStringLiteral("quillmar.crash");

QString breadcrumbLevel(LogLevel level)
{
    // printDebugLog publishes at SHOUT, but its lines are diagnostics.
    if (level == LogLevel::Shout)
        return QStringLiteral("debug");
    if (level >= LogLevel::Severe)
        return QStringLiteral("error");
    if (level >= LogLevel::Warning)
        return QStringLiteral("warning");
    return QStringLiteral("info");
}

// The key is a secret: it may only travel to the service over an encrypted connection.
// Plain http is accepted for a service on this very machine (a local relay, tests).
bool isAcceptableEndpoint(const QUrl &url)
{
    if (url.scheme() == QStringLiteral("https"))
        return true;
    const QHostAddress host(url.host());
    return url.host() == QStringLiteral("localhost") || (!host.isNull() && host.isLoopback());
}

QString osName() { return QSysInfo::productType(); }
} // namespace

EnvelopeCrashReporter::EnvelopeCrashReporter(QObject *parent)
    : QObject(parent)
{
}

EnvelopeCrashReporter::~EnvelopeCrashReporter()
{
    delete m_network;
    if (m_logListener != 0)
        Logger::unsubscribe(m_logListener);
    if (m_signalHandlerInstalled)
        uninstallFatalSignalHandler();
}

void EnvelopeCrashReporter::init(const CrashReporterOptions &options)
{
    m_options = options;
    m_endpoint = parseCrashEndpoint(options.dsn);
    if (m_endpoint && !isAcceptableEndpoint(m_endpoint->envelopeUrl))
        m_endpoint.reset();
    if (!m_endpoint) {
        // The key itself is not named: it is a secret even when malformed.
        printWarningLog(QStringLiteral("crash reporting off: the endpoint key is not usable"));
        return;
    }
    m_release = CrashReleaseInfo {
        options.release,
        options.distribution,
        options.environment,
        AppConfig::exists() && AppConfig::shared().flavor == Flavor::pro ? QStringLiteral("pro")
                                                                         : QStringLiteral("free"),
        isMobile() ? QStringLiteral("phone") : QStringLiteral("desktop"),
        osName(),
        kClientName + QLatin1Char('/') + QCoreApplication::applicationVersion(),
        options.attachThreads,
    };
    // Owned by the application object, so that the network goes away with the event loop
    // instead of after it, when the process-wide services are torn down. Reports still
    // in flight then stay in the outbox for the next start.
    m_network = new QNetworkAccessManager(
        QCoreApplication::instance() ? static_cast<QObject *>(QCoreApplication::instance()) : this);
    m_network->setTransferTimeout(kTransferTimeoutMs);
    m_logListener = Logger::subscribe([this](const LogRecord &record) { onLogRecord(record); });

    if (options.reportDirectory.isEmpty())
        return;
    m_outbox = std::make_unique<CrashOutbox>(options.reportDirectory, options.maxStoredReports);
    // What the last run could not send: its fatal signal, its reports made offline.
    for (const CrashEventInput &fatal : takeFatalSignalReports(options.reportDirectory))
        m_outbox->store(buildCrashEvent(fatal, m_release, currentScrubContext()));
    installFatalSignalHandler(options.reportDirectory);
    m_signalHandlerInstalled = true;
    for (const QString &name : m_outbox->pending())
        sendStored(name);
}

void EnvelopeCrashReporter::captureException(const QString &error, const QString &stackTrace)
{
    CrashEventInput input;
    input.level = QStringLiteral("error");
    input.exceptionType = QStringLiteral("Error");
    input.exceptionValue = error;
    input.frames = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    input.time = QDateTime::currentDateTimeUtc();
    // The hooks may run on any thread; the network and the outbox belong to this one.
    QMetaObject::invokeMethod(
        this, [this, input] { capture(input); }, Qt::AutoConnection);
}

void EnvelopeCrashReporter::addBreadcrumb(const QString &category, const QString &message)
{
    recordBreadcrumb({ QDateTime::currentDateTimeUtc(), category, QStringLiteral("info"), message });
}

void EnvelopeCrashReporter::recordBreadcrumb(Breadcrumb crumb)
{
    if (!m_endpoint)
        return;
    crumb.message.truncate(kLongestBreadcrumb);
    QMutexLocker lock(&m_breadcrumbMutex);
    m_breadcrumbs.push_back(std::move(crumb));
    while (int(m_breadcrumbs.size()) > m_options.maxBreadcrumbs)
        m_breadcrumbs.pop_front();
}

void EnvelopeCrashReporter::onLogRecord(const LogRecord &record)
{
    if (record.level < m_options.loggingBridgeLevel || record.level == LogLevel::Off)
        return;
    const bool errorRecord = !record.message && !record.error.isEmpty();
    recordBreadcrumb({ record.time.toUTC(), QStringLiteral("log"), breadcrumbLevel(record.level),
        errorRecord ? record.error : record.message.value_or(QString()) });
    if (errorRecord)
        captureException(record.error, record.stackTrace);
}

bool EnvelopeCrashReporter::isRepeat(const CrashEventInput &input)
{
    const QString fingerprint = input.exceptionType + QLatin1Char('\n') + input.exceptionValue;
    const bool repeat = fingerprint == m_lastFingerprint && m_lastCaptureTime.isValid()
        && m_lastCaptureTime.msecsTo(input.time) < kRepeatWindowMs;
    m_lastFingerprint = fingerprint;
    m_lastCaptureTime = input.time;
    return repeat;
}

void EnvelopeCrashReporter::capture(CrashEventInput input)
{
    if (!m_endpoint || isRepeat(input))
        return;
    if (m_options.sampleRate < 1.0 && QRandomGenerator::global()->generateDouble() >= m_options.sampleRate)
        return;
    {
        QMutexLocker lock(&m_breadcrumbMutex);
        input.breadcrumbs = QList<Breadcrumb>(m_breadcrumbs.begin(), m_breadcrumbs.end());
    }
    const QJsonObject event = buildCrashEvent(input, m_release, currentScrubContext());
    const QString name = m_outbox ? m_outbox->store(event) : QString();
    if (name.isEmpty()) {
        // Nowhere to keep it: one attempt only.
        QNetworkReply *reply = post(event);
        if (reply)
            connect(reply, &QNetworkReply::finished, this, [this, reply] { finishSend(reply, QString()); });
        return;
    }
    sendStored(name);
}

QNetworkReply *EnvelopeCrashReporter::post(const QJsonObject &event)
{
    if (!m_network)
        return nullptr;
    QNetworkRequest request(m_endpoint->envelopeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", m_endpoint->authHeader(m_release.clientName));
    return m_network->post(request, crashEnvelope(event, QDateTime::currentDateTimeUtc()));
}

void EnvelopeCrashReporter::sendStored(const QString &name)
{
    if (m_inFlight.contains(name))
        return;
    const std::optional<QJsonObject> event = m_outbox->read(name);
    if (!event) {
        m_outbox->remove(name); // unreadable: it would fail at every start
        return;
    }
    QNetworkReply *reply = post(*event);
    if (!reply)
        return; // the application is ending: the report waits for the next start
    m_inFlight.insert(name);
    connect(reply, &QNetworkReply::finished, this, [this, reply, name] { finishSend(reply, name); });
}

void EnvelopeCrashReporter::finishSend(QNetworkReply *reply, const QString &name)
{
    reply->deleteLater();
    m_inFlight.remove(name);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool delivered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    // A report the service refuses (malformed, too large) would be refused again; one it
    // could not take now (offline, overloaded, rate limited) waits for the next start.
    const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
    if (!name.isEmpty() && (delivered || refused))
        m_outbox->remove(name);
    if (!delivered)
        printDebugLog(QStringLiteral("crash report not sent: HTTP %1, %2").arg(status).arg(reply->errorString()));
    emit sendFinished(delivered);
}
