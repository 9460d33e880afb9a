// SPDX-License-Identifier: MIT
// The whole way from a failed save to the crash-report service, run in a child process
// with its own home folder: the real start-up, the real jobs, the developer log at its
// most talkative. The parent plays the service and inspects every byte that arrived.
#include "base/constants/qm_env.h"
#include "core/crash/envelope_crash_reporter.h"
#include "core/platform/platform_services.h"
#include "core/runtime/error_reporting.h"
#include "fakes.h"
#include "loopback_report_server.h"
#include "startup/main_common.h"
#include "startup/quillmar_application.h"
#include "ui/home/home_page_state.h"
#include "ui/home/watermark_jobs.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {
const char *const kChildVariable = "QUILLMAR_CRASH_PRIVACY_CHILD";
const char *const kDsnVariable = "QUILLMAR_CRASH_PRIVACY_DSN";
const QString kPhotoName = QStringLiteral("passport_Maria_Rossi.jpg");
const QString kWatermark = QStringLiteral("Only for ACME Bank");
const QString kPublicKey = QStringLiteral("5ec7e7c0ffee44d2a1b2c3d4e5f60718");

QString photoPath() { return QDir::home().filePath(QStringLiteral("Pictures/ID scans/") + kPhotoName); }
// A file where the save folder should be: writing into it fails, also for root.
QString blockedFolder() { return QDir::home().filePath(QStringLiteral("Saved for Maria Rossi")); }

// The child's side: start-up with the key of the environment, then a save that fails.
int runChild(int argc, char **argv)
{
    QuillmarApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmar"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmar"));
    QmEnv::overrideForTesting(qEnvironmentVariable(kDsnVariable), QString());
    StartupSequence startup({ Flavor::free, {}, false });
    startup.run();
    Logger::setThreshold(LogLevel::All); // a developer's run: every diagnostic line is published

    FakeJobServices fakes;
    fakes.picker.answer.files << PickedFile { photoPath(), kPhotoName };
    fakes.folders.answer = { blockedFolder(), QString() };

    HomePageState state(fakes.services());
    QSignalSpy picked(&state.jobs(), &WatermarkJobs::pickFinished);
    state.pickImages();
    if (picked.isEmpty() && !picked.wait(10000))
        return 2;
    state.textField()->didChange(kWatermark);
    QSignalSpy saved(&state.jobs(), &WatermarkJobs::saveFinished);
    state.save();
    if (saved.isEmpty() && !saved.wait(20000))
        return 3;
    // A toolkit error that names the photo, as an image element would.
    qCritical("QML Image: Cannot open: %s", qPrintable(QUrl::fromLocalFile(photoPath()).toString()));

    // Wait until every report has been handed over (or there is no client at all).
    auto *reporter = dynamic_cast<EnvelopeCrashReporter *>(&PlatformServices::crashReporter());
    QTest::qWait(200);
    QDeadlineTimer deadline(20000);
    while (reporter && reporter->sendsInFlight() > 0 && !deadline.hasExpired())
        QTest::qWait(20);
    std::printf("client: %s\n", reporter ? "envelope" : "none");
    return 0;
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}
} // namespace

class TestCrashReportPrivacy : public QObject {
    Q_OBJECT

private:
    struct ChildRun {
        QString home;
        QByteArray output; // stdout and stderr: the developer log
        QStringList newFiles;
    };

    // Runs the child against a fresh home folder while `server` answers.
    static ChildRun runChild(const QString &dsn, const QTemporaryDir &root)
    {
        ChildRun run;
        run.home = root.filePath(QStringLiteral("home/maria"));
        QDir().mkpath(QFileInfo(photoPath(run.home)).path());
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 180, 150));
        [&] { QVERIFY(image.save(photoPath(run.home), "JPG")); }();
        QFile blocker(QDir(run.home).filePath(QStringLiteral("Saved for Maria Rossi")));
        [&] { QVERIFY(blocker.open(QIODevice::WriteOnly)); }();
        blocker.close();
        const QStringList before = filesUnder(run.home);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        environment.insert(QString::fromLatin1(kDsnVariable), dsn);
        environment.insert(QStringLiteral("HOME"), run.home);
        environment.insert(QStringLiteral("USER"), QStringLiteral("maria"));
        for (const char *xdg :
            { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR" })
            environment.remove(QString::fromLatin1(xdg));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        [&] { QVERIFY(child.waitForStarted()); }();
        // The parent's event loop must run for the server to answer.
        QDeadlineTimer deadline(60000);
        while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        run.output = child.readAll();
        [&] {
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, run.output.constData());
        }();
        for (const QString &file : filesUnder(run.home)) {
            if (!before.contains(file))
                run.newFiles << file;
        }
        return run;
    }

    // Nothing the run wrote to disk holds the photo's name or the watermark text.
    static void verifyNothingPersonalWritten(const ChildRun &run)
    {
        qInfo() << "written by the run:" << run.newFiles;
        for (const QString &file : run.newFiles) {
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            QVERIFY2(!bytes.contains("Maria") && !bytes.contains("ACME"), qPrintable(file));
            QVERIFY2(!file.contains(QStringLiteral("Maria")), qPrintable(file));
        }
    }

    static QString photoPath(const QString &home)
    {
        return QDir(home).filePath(QStringLiteral("Pictures/ID scans/") + kPhotoName);
    }

private slots:
    void failedSaveReportCarriesNoNameTextOrPath()
    {
        QTemporaryDir root;
        LoopbackReportServer server;
        QVERIFY(server.listen());
        const ChildRun run = runChild(server.dsn(kPublicKey), root);
        QVERIFY2(run.output.contains("client: envelope"), run.output.constData());
        // The developer log went to the process's own output, where it belongs...
        QVERIFY2(run.output.contains("text: Only for ACME Bank"), run.output.constData());
        // ...and never shows the key.
        QVERIFY(!run.output.contains(kPublicKey.toUtf8()));

        // The save failure (logging bridge) and the toolkit error: two reports.
        QTRY_COMPARE(server.requests.size(), 2);
        const QByteArray homeUtf8 = run.home.toUtf8();
        const QByteArray rootUtf8 = root.path().toUtf8();
        for (const LoopbackReportServer::Request &request : std::as_const(server.requests)) {
            const QByteArray body = request.body;
            for (const QByteArray &secret : { QByteArray("passport_Maria_Rossi"), QByteArray("Maria_Rossi"),
                     QByteArray("Maria Rossi"), QByteArray("Only for ACME Bank"), QByteArray("ACME"), homeUtf8,
                     rootUtf8, QByteArray("/home/maria"), QByteArray("ID scans"), kPublicKey.toUtf8() }) {
                const qsizetype at = body.indexOf(secret);
                QVERIFY2(at < 0,
                    qPrintable(QStringLiteral("\"%1\" in: %2")
                                   .arg(QString::fromUtf8(secret),
                                       QString::fromUtf8(body.mid(std::max<qsizetype>(0, at - 120), 240)))));
            }
            QVERIFY(!request.event().isEmpty());
        }
        // The reports still say what happened, with placeholders where the personal parts were.
        const QByteArray all = server.requests[0].body + server.requests[1].body;
        QVERIFY2(all.contains("text: [text]"), all.constData());
        QVERIFY2(all.contains("[path].jpg"), all.constData());
        QVERIFY2(all.contains("QML Image: Cannot open: [path].jpg"), all.constData());

        verifyNothingPersonalWritten(run);
    }

    void withoutKeyNothingIsSentOrStored()
    {
        QTemporaryDir root;
        LoopbackReportServer server;
        QVERIFY(server.listen());
        const ChildRun run = runChild(QString(), root);
        QVERIFY2(run.output.contains("client: none"), run.output.constData());
        QTest::qWait(100);
        QCOMPARE(server.connections, 0);
        for (const QString &file : run.newFiles)
            QVERIFY2(
                !file.mid(run.home.size()).contains(QStringLiteral("crash"), Qt::CaseInsensitive), qPrintable(file));
        verifyNothingPersonalWritten(run);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestCrashReportPrivacy test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_crash_report_privacy.moc"
