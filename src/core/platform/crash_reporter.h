// SPDX-License-Identifier: MIT
#pragma once

#include "base/logger/logger.h"

#include <QString>

// What the app asks of its crash-reporting client, recorded in one place. Everything
// that could show a photo, a file name or the watermark text is off: this app stamps
// identity documents, and a report must never leak one.
struct CrashReporterOptions {
    QString dsn; // the endpoint key: a secret, never logged or shown
    QString release; // "quillmar@<version>+<build>"
    QString distribution; // the build number
    QString environment = QStringLiteral("production");
    double sampleRate = 1.0; // share of error reports sent
    double tracesSampleRate = 1.0;
    double profilesSampleRate = 1.0;
    bool attachThreads = true;
    bool windowMetricBreadcrumbs = true;
    // Logging bridge: records at or above this level (except OFF) become breadcrumbs;
    // error records (those printErrorLog makes) become reports as well.
    LogLevel loggingBridgeLevel = LogLevel::Info;
    int maxBreadcrumbs = 100;
    int maxStoredReports = 10; // reports kept on disk while offline; the oldest goes first
    QString reportDirectory; // the app's private data folder for waiting reports
    bool sendDefaultPersonalData = false; // no IP address, no user
    bool reportSilentToolkitErrors = true;
    bool attachScreenshot = false; // a screenshot would show the user's photos
    bool attachViewHierarchy = false; // it holds the typed watermark text
    bool clientDebugOutput = false;
    bool forwardToLocalViewer = false; // a developer's tool; no user machine runs one
    bool traceTimeToFullDisplay = true;
    bool metrics = true;
    bool readLocaleFromRootNavigator = true;
};

// The options of this build: release, data folder and the fixed choices above.
CrashReporterOptions crashReporterOptions(const QString &dsn);

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void init(const CrashReporterOptions &options) = 0;
    virtual void captureException(const QString &error, const QString &stackTrace) = 0;
    // Route changes and other steps that lead up to a report.
    virtual void addBreadcrumb(const QString &category, const QString &message) = 0;
};

// The default: no service is configured, so nothing leaves the device and nothing is stored.
class DisabledCrashReporter final : public CrashReporter {
public:
    void init(const CrashReporterOptions &) override { }
    void captureException(const QString &, const QString &) override { }
    void addBreadcrumb(const QString &, const QString &) override { }
};
