// SPDX-License-Identifier: MIT
#include "core/crash/crash_event.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {
// Builds the JSON event for one report and frames it for sending. buildCrashEvent() passes the
// error text, the frame lines and the breadcrumb messages through scrubPersonalData(), while
// types, categories, levels and release fields go in as given. The finished event can be stored
// and later handed to crashEnvelope(), which adds framing but scrubs nothing, so free text has to
// go through the builder first.
QString isoTime(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QJsonObject stackTrace(const QStringList &frames, const ScrubContext &scrub)
{
    // The service lists frames oldest call first.
    QJsonArray list;
    // Input frames are innermost first, so the walk runs backwards: "c", "b", "a" comes out as
    // "a", "b", "c". The whole trimmed line becomes the function name.
    for (auto frame = frames.crbegin(); frame != frames.crend(); ++frame) {
        const QString line = frame->trimmed();
        if (!line.isEmpty())
            list.append(QJsonObject { { QStringLiteral("function"), scrubPersonalData(line, scrub) } });
    }
    return QJsonObject { { QStringLiteral("frames"), list } };
}
} // namespace

QString newCrashEventId() { return QUuid::createUuid().toString(QUuid::Id128); }

QJsonObject buildCrashEvent(const CrashEventInput &input, const CrashReleaseInfo &release, const ScrubContext &scrub)
{
    // Only the level "fatal" marks the exception as unhandled; any other level gives "generic" and
    // handled = true. The thread entry below uses the same test, so the two agree.
    QJsonObject exception {
        { QStringLiteral("type"), input.exceptionType },
        { QStringLiteral("value"), scrubPersonalData(input.exceptionValue, scrub) },
        { QStringLiteral("mechanism"),
            QJsonObject { { QStringLiteral("type"),
                              input.level == QStringLiteral("fatal") ? QStringLiteral("signalhandler")
                                                                     : QStringLiteral("generic") },
                { QStringLiteral("handled"), input.level != QStringLiteral("fatal") } } },
    };
    // Without frames the key is left out instead of carrying an empty list.
    if (!input.frames.isEmpty())
        exception.insert(QStringLiteral("stacktrace"), stackTrace(input.frames, scrub));

    QJsonArray crumbs;
    for (const Breadcrumb &crumb : input.breadcrumbs) {
        crumbs.append(QJsonObject {
            { QStringLiteral("timestamp"), isoTime(crumb.time) },
            { QStringLiteral("category"), crumb.category },
            { QStringLiteral("level"), crumb.level },
            { QStringLiteral("message"), scrubPersonalData(crumb.message, scrub) },
        });
    }

    // The id is made here, once per build, and stays in the event, so a stored report keeps it
    // however often it is sent. The client name is split at its first slash:
    // "quillmar.crash/1.0.0" gives the name "quillmar.crash" and the version "1.0.0".
    QJsonObject event {
        { QStringLiteral("event_id"), newCrashEventId() },
        { QStringLiteral("timestamp"), isoTime(input.time) },
        { QStringLiteral("platform"), QStringLiteral("native") },
        { QStringLiteral("level"), input.level },
        { QStringLiteral("logger"), QStringLiteral("Quillmar") },
        { QStringLiteral("release"), release.release },
        { QStringLiteral("dist"), release.distribution },
        { QStringLiteral("environment"), release.environment },
        { QStringLiteral("exception"), QJsonObject { { QStringLiteral("values"), QJsonArray { exception } } } },
        { QStringLiteral("breadcrumbs"), QJsonObject { { QStringLiteral("values"), crumbs } } },
        { QStringLiteral("tags"),
            QJsonObject { { QStringLiteral("flavor"), release.flavor },
                { QStringLiteral("platform_family"), release.platformFamily } } },
        { QStringLiteral("contexts"),
            QJsonObject { { QStringLiteral("os"), QJsonObject { { QStringLiteral("name"), release.osName } } } } },
        { QStringLiteral("sdk"),
            QJsonObject { { QStringLiteral("name"), release.clientName.section(QLatin1Char('/'), 0, 0) },
                { QStringLiteral("version"), release.clientName.section(QLatin1Char('/'), 1) } } },
    };
    if (release.attachThreads) {
        // Reports are made on the GUI thread; a fatal signal may come from any thread,
        // which the minimal report does not know.
        event.insert(QStringLiteral("threads"),
            QJsonObject { { QStringLiteral("values"),
                QJsonArray { QJsonObject { { QStringLiteral("id"), 0 },
                    { QStringLiteral("name"),
                        input.level == QStringLiteral("fatal") ? QStringLiteral("crashed") : QStringLiteral("main") },
                    { QStringLiteral("current"), true },
                    { QStringLiteral("crashed"), input.level == QStringLiteral("fatal") } } } } });
    }
    return event;
}

QByteArray crashEnvelope(const QJsonObject &event, const QDateTime &sentAt)
{
    // Compact JSON holds no raw line breaks, since those inside strings are escaped, so each of
    // the three parts stays on one line. The length below counts these UTF-8 bytes, not
    // characters, and leaves out the final newline.
    const QByteArray payload = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const QJsonObject header { { QStringLiteral("event_id"), event.value(QStringLiteral("event_id")) },
        { QStringLiteral("sent_at"), isoTime(sentAt) } };
    const QJsonObject item { { QStringLiteral("type"), QStringLiteral("event") },
        { QStringLiteral("length"), payload.size() },
        { QStringLiteral("content_type"), QStringLiteral("application/json") } };
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n'
        + QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n' + payload + '\n';
}
