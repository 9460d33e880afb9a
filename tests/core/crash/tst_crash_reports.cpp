// SPDX-License-Identifier: MIT
#include "core/crash/crash_endpoint.h"
#include "core/crash/crash_outbox.h"
#include "core/crash/envelope_crash_reporter.h"
#include "core/crash/fatal_signal_report.h"
#include "loopback_report_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {
const QString kPublicKey = QStringLiteral("c0ffee5ecret0123456789abcdef0123");

QStringList g_messages; // everything Qt's message output and the logger saw
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message) { g_messages << message; }

// The child process of the fatal-signal tests: it installs the handler and dies. The
// sanitizers would catch the null write themselves and exit instead of taking the signal.
[[noreturn]] __attribute__((no_sanitize("address", "undefined"))) void dieOfSignal(
    const QString &directory, const QString &how)
{
    installFatalSignalHandler(directory);
    if (how == QStringLiteral("null write")) {
        volatile int *volatile pointer = nullptr;
        *pointer = 1;
    } else if (how == QStringLiteral("abort")) {
        std::abort();
    }
    ::kill(::getpid(), how.toInt());
    std::_Exit(3); // not reached when the signal is fatal
}
} // namespace

class TestCrashReports : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_logListener = 0;

    QString reportDirectory() const { return m_dir.filePath(QStringLiteral("crash-reports")); }

    CrashReporterOptions options(const QString &dsn) const
    {
        CrashReporterOptions options = crashReporterOptions(dsn);
        options.release = QStringLiteral("quillmar@1.0.0+7");
        options.distribution = QStringLiteral("7");
        options.reportDirectory = reportDirectory();
        options.maxStoredReports = 3;
        return options;
    }

    QStringList pending() const { return CrashOutbox(reportDirectory(), 3).pending(); }

    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qInstallMessageHandler(collectMessage);
        Logger::setThreshold(LogLevel::All);
        m_logListener = Logger::subscribe([](const LogRecord &record) {
            g_messages << Logger::formatDeveloperLine(record) << record.error << record.stackTrace;
        });
    }
    void cleanupTestCase()
    {
        Logger::unsubscribe(m_logListener);
        qInstallMessageHandler(nullptr);
        // No line of this whole run may hold the key.
        for (const QString &message : std::as_const(g_messages))
            QVERIFY2(!message.contains(kPublicKey), qPrintable(message));
    }
    void init() { QDir(reportDirectory()).removeRecursively(); }

    void endpointKeyParses_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("envelopeUrl"); // empty: not usable
        QTest::addColumn<QString>("publicKey");
        QTest::newRow("hosted") << "https://abc123@o1.ingest.example.io/4501"
                                << "https://o1.ingest.example.io/api/4501/envelope/"
                                << "abc123";
        QTest::newRow("port and path") << "https://abc@reports.example.org:9000/relay/77"
                                       << "https://reports.example.org:9000/relay/api/77/envelope/"
                                       << "abc";
        QTest::newRow("old secret part ignored") << "https://pub:priv@example.org/3"
                                                 << "https://example.org/api/3/envelope/"
                                                 << "pub";
        QTest::newRow("no key") << "https://example.org/3"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://abc@example.org/"
                                    << ""
                                    << "";
        QTest::newRow("project not a number") << "https://abc@example.org/quillmar"
                                              << ""
                                              << "";
        QTest::newRow("other scheme") << "ftp://abc@example.org/3"
                                      << ""
                                      << "";
        QTest::newRow("blank") << "   "
                               << ""
                               << "";
    }
    void endpointKeyParses()
    {
        QFETCH(QString, dsn);
        QFETCH(QString, envelopeUrl);
        QFETCH(QString, publicKey);
        const std::optional<CrashEndpoint> endpoint = parseCrashEndpoint(dsn);
        QCOMPARE(endpoint.has_value(), !envelopeUrl.isEmpty());
        if (!endpoint)
            return;
        QCOMPARE(endpoint->envelopeUrl.toString(), envelopeUrl);
        QCOMPARE(endpoint->publicKey, publicKey);
    }

    void keyOnlyTravelsEncryptedExceptToThisMachine_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<bool>("active");
        QTest::newRow("https") << "https://k@example.org/1" << true;
        QTest::newRow("http to a remote host") << "http://k@example.org/1" << false;
        QTest::newRow("http to loopback") << "http://k@127.0.0.1:9/1" << true;
        QTest::newRow("http to localhost") << "http://k@localhost:9/1" << true;
        QTest::newRow("malformed") << "not a key" << false;
    }
    void keyOnlyTravelsEncryptedExceptToThisMachine()
    {
        QFETCH(QString, dsn);
        QFETCH(bool, active);
        CrashReporterOptions settings = options(dsn);
        settings.reportDirectory.clear(); // nothing to send from a previous run
        EnvelopeCrashReporter reporter;
        reporter.init(settings);
        QCOMPARE(reporter.isActive(), active);
    }

    void reportArrivesWithItsFieldsAndHeaders()
    {
        LoopbackReportServer server;
        QVERIFY(server.listen());
        EnvelopeCrashReporter reporter;
        QSignalSpy finished(&reporter, &EnvelopeCrashReporter::sendFinished);
        reporter.init(options(server.dsn(kPublicKey)));
        reporter.addBreadcrumb(QStringLiteral("navigation"), QStringLiteral("home -> colorSheet"));
        printDebugLog(QStringLiteral("theme mode from storage: dark"));
        reporter.captureException(QStringLiteral("the root window could not be loaded"),
            QStringLiteral("runMainApp\nStartupSequence::run\nQQmlApplicationEngine::load"));
        QTRY_COMPARE(server.requests.size(), 1);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);

        const LoopbackReportServer::Request &request = server.requests[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/42/envelope/"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-sentry-envelope"));
        const QByteArray auth = request.headers.value("x-sentry-auth");
        QVERIFY2(auth.startsWith("Sentry sentry_version=7, "), auth.constData());
        QVERIFY(auth.contains("sentry_key=" + kPublicKey.toUtf8()));
        QVERIFY(auth.contains("sentry_client=quillmar.crash/"));
        QVERIFY(!request.body.contains(kPublicKey.toUtf8())); // the header carries it, nothing else

        // Envelope: its header, the item header with the payload's exact length, the payload.
        const QList<QByteArray> lines = request.body.split('\n');
        QVERIFY(lines.size() >= 3);
        const QJsonObject envelopeHeader = QJsonDocument::fromJson(lines[0]).object();
        const QJsonObject itemHeader = QJsonDocument::fromJson(lines[1]).object();
        const QJsonObject event = request.event();
        QCOMPARE(itemHeader.value("type").toString(), QStringLiteral("event"));
        QCOMPARE(itemHeader.value("length").toInt(), lines[2].size());
        QCOMPARE(envelopeHeader.value("event_id"), event.value("event_id"));
        QVERIFY(QDateTime::fromString(envelopeHeader.value("sent_at").toString(), Qt::ISODateWithMs).isValid());

        QCOMPARE(event.value("event_id").toString().size(), 32);
        QCOMPARE(event.value("level").toString(), QStringLiteral("error"));
        QCOMPARE(event.value("release").toString(), QStringLiteral("quillmar@1.0.0+7"));
        QCOMPARE(event.value("dist").toString(), QStringLiteral("7"));
        QCOMPARE(event.value("environment").toString(), QStringLiteral("production"));
        QCOMPARE(event.value("tags").toObject().value("platform_family").toString(), QStringLiteral("desktop"));
        QVERIFY(!event.contains("user")); // no IP address, no user
        const QJsonObject exception = event.value("exception").toObject().value("values").toArray().at(0).toObject();
        QCOMPARE(exception.value("value").toString(), QStringLiteral("the root window could not be loaded"));
        const QJsonArray frames = exception.value("stacktrace").toObject().value("frames").toArray();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames.first().toObject().value("function").toString(), QStringLiteral("QQmlApplicationEngine::load"));
        QCOMPARE(frames.last().toObject().value("function").toString(), QStringLiteral("runMainApp"));
        QCOMPARE(event.value("threads").toObject().value("values").toArray().size(), 1);

        QStringList crumbs;
        for (const QJsonValue &crumb : event.value("breadcrumbs").toObject().value("values").toArray())
            crumbs << crumb.toObject().value("category").toString() + QLatin1Char('|')
                    + crumb.toObject().value("message").toString();
        QVERIFY2(crumbs.contains(QStringLiteral("navigation|home -> colorSheet")), qPrintable(crumbs.join(';')));
        QVERIFY2(crumbs.contains(QStringLiteral("log|theme mode from storage: dark")), qPrintable(crumbs.join(';')));

        QTRY_VERIFY(pending().isEmpty()); // delivered reports leave nothing on disk
    }

    void errorRecordAndItsHookReportMakeOneReport()
    {
        LoopbackReportServer server;
        QVERIFY(server.listen());
        EnvelopeCrashReporter reporter;
        QSignalSpy finished(&reporter, &EnvelopeCrashReporter::sendFinished);
        reporter.init(options(server.dsn(kPublicKey)));
        // What reportErrorAndLog does: a SEVERE record, then the client's own capture.
        printErrorLog(QStringLiteral("disk on fire"), QString());
        reporter.captureException(QStringLiteral("disk on fire"), QString());
        reporter.captureException(QStringLiteral("another error"), QString());
        QTRY_COMPARE(finished.size(), 2);
        QTest::qWait(100);
        QCOMPARE(server.requests.size(), 2);
    }

    void offlineReportIsKeptAndSentAtTheNextStart()
    {
        const quint16 port = closedPort();
        LoopbackReportServer server;
        QString eventId;
        {
            EnvelopeCrashReporter offline;
            QSignalSpy finished(&offline, &EnvelopeCrashReporter::sendFinished);
            offline.init(options(server.dsn(kPublicKey, port)));
            offline.captureException(QStringLiteral("made while offline"), QString());
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished[0][0].toBool(), false);
            QCOMPARE(pending().size(), 1);
            eventId = CrashOutbox(reportDirectory(), 3).read(pending().first())->value("event_id").toString();
        }
        QCOMPARE(pending().size(), 1); // the end of the process does not lose it

        QVERIFY(server.listen(port));
        EnvelopeCrashReporter nextStart;
        nextStart.init(options(server.dsn(kPublicKey, port)));
        QTRY_COMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].event().value("event_id").toString(), eventId);
        QCOMPARE(server.requests[0].event().value("exception").toObject().value("values")[0]["value"].toString(),
            QStringLiteral("made while offline"));
        QTRY_VERIFY(pending().isEmpty());
    }

    void serviceAnswerDecidesWhetherTheReportWaits_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("accepted") << 200 << false;
        QTest::newRow("refused as malformed") << 400 << false;
        QTest::newRow("too large") << 413 << false;
        QTest::newRow("rate limited") << 429 << true;
        QTest::newRow("service down") << 503 << true;
    }
    void serviceAnswerDecidesWhetherTheReportWaits()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        LoopbackReportServer server;
        server.status = status;
        QVERIFY(server.listen());
        EnvelopeCrashReporter reporter;
        QSignalSpy finished(&reporter, &EnvelopeCrashReporter::sendFinished);
        reporter.init(options(server.dsn(kPublicKey)));
        reporter.captureException(QStringLiteral("boom"), QString());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), status == 200);
        QCOMPARE(pending().size(), kept ? 1 : 0);
    }

    void outboxKeepsTheNewestReports()
    {
        CrashOutbox outbox(reportDirectory(), 3);
        for (int i = 1; i <= 5; ++i)
            QVERIFY(!outbox.store(QJsonObject { { "event_id", QStringLiteral("e%1").arg(i) } }).isEmpty());
        QStringList ids;
        for (const QString &name : outbox.pending())
            ids << outbox.read(name)->value("event_id").toString();
        QCOMPARE(ids, (QStringList { "e3", "e4", "e5" }));
        const QFileInfo folder(reportDirectory());
        QCOMPARE(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    void fatalSignalLeavesAMinimalReportSentAtTheNextStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("type");
        QTest::newRow("null write") << "null write"
                                    << "SIGSEGV";
        QTest::newRow("abort") << "abort"
                               << "SIGABRT";
        QTest::newRow("bus error") << QString::number(SIGBUS) << "SIGBUS";
        QTest::newRow("floating point") << QString::number(SIGFPE) << "SIGFPE";
    }
    void fatalSignalLeavesAMinimalReportSentAtTheNextStart()
    {
        QFETCH(QString, how);
        QFETCH(QString, type);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--die-of"), reportDirectory(), how });
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList written = QDir(reportDirectory()).entryList({ QStringLiteral("fatal-*.crash") }, QDir::Files);
        QCOMPARE(written.size(), 1);
        QFile file(QDir(reportDirectory()).filePath(written.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        file.close();
        QVERIFY(lines.size() > 2);
        QVERIFY(lines[0].startsWith("signal "));
        const QByteArray ownFrame
            = "frame " + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "+0x";
        bool namesThisProgram = false;
        for (const QByteArray &line : lines.mid(1)) {
            QVERIFY2(line.startsWith("frame "), line.constData());
            QVERIFY2(!line.contains('/'), line.constData()); // module names without their folders
            namesThisProgram = namesThisProgram || line.startsWith(ownFrame);
        }
        QVERIFY(namesThisProgram);

        LoopbackReportServer server;
        QVERIFY(server.listen());
        EnvelopeCrashReporter nextStart;
        nextStart.init(options(server.dsn(kPublicKey)));
        QTRY_COMPARE(server.requests.size(), 1);
        const QJsonObject event = server.requests[0].event();
        QCOMPARE(event.value("level").toString(), QStringLiteral("fatal"));
        const QJsonObject exception = event.value("exception")["values"][0].toObject();
        QCOMPARE(exception.value("type").toString(), type);
        QCOMPARE(exception.value("mechanism")["handled"].toBool(true), false);
        QCOMPARE(exception.value("stacktrace")["frames"].toArray().size(), lines.size() - 1);
        QVERIFY(QDir(reportDirectory()).entryList({ QStringLiteral("fatal-*.crash") }, QDir::Files).isEmpty());
        QTRY_VERIFY(pending().isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--die-of") == 0) {
        QCoreApplication app(argc, argv);
        dieOfSignal(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestCrashReports test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crash_reports.moc"
