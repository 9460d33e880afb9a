// SPDX-License-Identifier: MIT
#pragma once

#include "core/crash/crash_endpoint.h"
#include "core/crash/crash_event.h"
#include "core/crash/crash_outbox.h"
#include "core/platform/crash_reporter.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The crash-reporting client: turns the error hooks' reports, the logger's recent lines
// and route changes into scrubbed events and posts them as envelopes to the endpoint
// of the build's key. Every event is stored in the outbox first and deleted once the
// service took it, so a report made offline (or cut short by the end of the process) is
// sent at the next start. Sending never blocks: replies arrive on the event loop.
class EnvelopeCrashReporter final : public QObject, public CrashReporter {
    Q_OBJECT

public:
    explicit EnvelopeCrashReporter(QObject *parent = nullptr);
    ~EnvelopeCrashReporter() override;

    void init(const CrashReporterOptions &options) override;
    void captureException(const QString &error, const QString &stackTrace) override;
    void addBreadcrumb(const QString &category, const QString &message) override;

    bool isActive() const { return m_endpoint.has_value(); }
    int sendsInFlight() const { return int(m_inFlight.size()); }

signals:
    // One attempt to send a stored report has ended; `delivered` when the service took it.
    void sendFinished(bool delivered);

private:
    void capture(CrashEventInput input);
    void sendStored(const QString &name);
    QNetworkReply *post(const QJsonObject &event);
    void finishSend(QNetworkReply *reply, const QString &name);
    void recordBreadcrumb(Breadcrumb crumb);
    void onLogRecord(const LogRecord &record);
    bool isRepeat(const CrashEventInput &input);

    CrashReporterOptions m_options;
    std::optional<CrashEndpoint> m_endpoint;
    std::unique_ptr<CrashOutbox> m_outbox;
    CrashReleaseInfo m_release;
    QPointer<QNetworkAccessManager> m_network;
    QSet<QString> m_inFlight;
    int m_logListener = 0;
    bool m_signalHandlerInstalled = false;

    QMutex m_breadcrumbMutex; // the logger may publish from worker threads
    std::deque<Breadcrumb> m_breadcrumbs;

    QString m_lastFingerprint;
    QDateTime m_lastCaptureTime;
};
