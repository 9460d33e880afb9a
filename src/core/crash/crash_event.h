// SPDX-License-Identifier: MIT
#pragma once

#include "core/crash/privacy_scrubber.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct Breadcrumb {
    QDateTime time;
    QString category; // "log", "navigation"
    QString level; // "info", "warning", "error"
    QString message;
};

// One report as the app knows it, before anything is scrubbed or serialised. No field
// can carry image bytes, a thumbnail or a stamped result: reports are text only.
struct CrashEventInput {
    QString level; // "error" or "fatal"
    QString exceptionType;
    QString exceptionValue;
    QStringList frames; // innermost first, as a trace is printed
    QList<Breadcrumb> breadcrumbs; // oldest first
    QDateTime time;
};

// What every report says about the build it came from.
struct CrashReleaseInfo {
    QString release; // "quillmar@1.0.0+1"
    QString distribution; // the build number
    QString environment; // "production"
    QString flavor; // "free" or "pro"
    QString platformFamily; // "desktop" or "phone"
    QString osName;
    QString clientName; // "quillmar.crash/1.0.0"
    bool attachThreads = true;
};

// The event as the service expects it, every free text passed through the scrubber.
QJsonObject buildCrashEvent(const CrashEventInput &input, const CrashReleaseInfo &release, const ScrubContext &scrub);

// A fresh event id: 32 lower-case hex digits.
QString newCrashEventId();

// The envelope that carries one event: envelope header, item header, payload.
QByteArray crashEnvelope(const QJsonObject &event, const QDateTime &sentAt);
