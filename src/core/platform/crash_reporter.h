// SPDX-License-Identifier: MIT
#pragma once

#include "logger/logger.h"

#include <QString>

// What the app asks of a hosted crash-reporting client, recorded in one place. A real
// client plugs in behind CrashReporter when the build supplies an endpoint key.
struct CrashReporterOptions {
    QString dsn; // the endpoint key: a secret, never logged
    double tracesSampleRate = 1.0;
    double profilesSampleRate = 1.0;
    bool attachThreads = true;
    bool windowMetricBreadcrumbs = true;
    // Logging bridge: records at or above this level (except OFF) become breadcrumbs and events.
    LogLevel loggingBridgeLevel = LogLevel::Info;
    bool sendDefaultPersonalData = true;
    bool reportSilentToolkitErrors = true;
    bool attachScreenshot = true;
    bool lowQualityScreenshot = true;
    bool attachViewHierarchy = true;
    bool clientDebugOutput = false;
    bool forwardToLocalViewer = true;
    bool traceTimeToFullDisplay = true;
    bool metrics = true;
    bool readLocaleFromRootNavigator = true;
};

CrashReporterOptions crashReporterOptions(const QString &dsn);

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void init(const CrashReporterOptions &options) = 0;
    virtual void captureException(const QString &error, const QString &stackTrace) = 0;
};

// The default: no service is configured, so nothing leaves the device.
class DisabledCrashReporter final : public CrashReporter {
public:
    void init(const CrashReporterOptions &) override { }
    void captureException(const QString &, const QString &) override { }
};
