// SPDX-License-Identifier: MIT
#include "base/utils/argument_bytes.h"
#include "engine/io/bounded_file_reader.h"
#include "private_bus.h"
#include "startup/single_instance.h"

#include <QBuffer>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kAppId = QStringLiteral("io.github.quillmar.Quillmar");
} // namespace

// One window for every start: a second start hands its files to the first through the
// session bus (a private one, started here) and ends; without a bus or an answer it opens
// its own window.
class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PrivateBus m_bus;

    QDBusConnection connect() { return m_bus.connect(); }

    // The real app (or `program` starting it), started with `arguments` in m_dir on the
    // private bus.
    QProcess *startApp(const QStringList &arguments, const QString &program = QStringLiteral(QUILLMAR_APP_BINARY))
    {
        auto *app = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home/.config")));
        app->setProcessEnvironment(environment);
        app->setWorkingDirectory(m_dir.path());
        app->start(program, arguments);
        return app;
    }

    static void stop(QProcess *app)
    {
        if (app->state() != QProcess::NotRunning) {
            app->kill();
            app->waitForFinished();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!m_bus.start())
            QSKIP("dbus-daemon cannot start here");
        QVERIFY(!m_bus.address().isEmpty());
    }

    void cleanupTestCase() { m_bus.stop(); }

    void aSecondStartHandsItsFilesToTheFirst_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("received");

        const QString here = m_dir.path();
        QTest::newRow("no files: only raised") << QStringList {} << QStringList {};
        QTest::newRow("paths made absolute, in order") << QStringList { "b.png", here + "/a.jpg",
            "c d.webp" } << QStringList { here + "/b.png", here + "/a.jpg", here + "/c d.webp" };
        // The first window keeps nine and reports the rest, as with a drop: every file arrives.
        QStringList eleven;
        QStringList elevenAbsolute;
        for (int i = 1; i <= 11; ++i) {
            eleven << QStringLiteral("photo%1.png").arg(i);
            elevenAbsolute << here + QStringLiteral("/photo%1.png").arg(i);
        }
        QTest::newRow("more than nine") << eleven << elevenAbsolute;
        QTest::newRow("non-ASCII name") << QStringList { "carta d'identità 身份证.jpg" }
                                        << QStringList { here + "/carta d'identità 身份证.jpg" };
    }

    void aSecondStartHandsItsFilesToTheFirst()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, received);

        SingleInstance first(connect(), kAppId);
        QCOMPARE(first.claim({}), SingleInstance::Role::Primary);
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        QProcess *second = startApp(arguments);
        QSignalSpy finished(second, &QProcess::finished);
        // The event loop runs while waiting, so that the first start can answer.
        const bool ended = finished.wait(20000);
        stop(second);
        QVERIFY2(ended, "the second start opened a window of its own");
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(raised.size(), 1);
        if (received.isEmpty()) {
            QCOMPARE(files.size(), 0);
        } else {
            QCOMPARE(files.size(), 1);
            QCOMPARE(files.constFirst().constFirst().toStringList(), received);
        }
    }

    void openPassesAddressesThatAreNoFileAsGiven()
    {
        SingleInstance first(connect(), kAppId);
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        first.Open({ QStringLiteral("file:///tmp/a%20b.png"), QStringLiteral("https://example.org/c.png"),
                       QStringLiteral("file:///tmp/caf%E9-%FF.png") },
            {});
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.constFirst().constFirst().toStringList(),
            QStringList({ QStringLiteral("/tmp/a b.png"), QStringLiteral("https://example.org/c.png"),
                decodeArgument("/tmp/caf\xe9-\xff.png") }));
    }

    // A name that is not UTF-8 (from an old camera or a Windows share) reaches the first
    // window as a path that opens that very file.
    void aNameThatIsNotUtf8ArrivesOpenable()
    {
        const QByteArray path = QFile::encodeName(m_dir.path()) + "/caf\xe9-\xff.png";
        QByteArray content;
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        QImage photo(4, 3, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(&buffer, "PNG"));
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
        ::close(fd);
        QCOMPARE(written, ssize_t(content.size()));

        SingleInstance first(connect(), kAppId);
        QCOMPARE(first.claim({}), SingleInstance::Role::Primary);
        QSignalSpy files(&first, &SingleInstance::filesReceived);
        // Through a shell, so that the name reaches the app as its bytes: QProcess would
        // pass it as UTF-8.
        QProcess *second
            = startApp({ QStringLiteral("-c"), QStringLiteral(R"sh(exec "$0" "$(printf 'caf\351-\377.png')")sh"),
                           QStringLiteral(QUILLMAR_APP_BINARY) },
                QStringLiteral("/bin/sh"));
        QSignalSpy finished(second, &QProcess::finished);
        const bool ended = finished.wait(20000);
        stop(second);
        QVERIFY2(ended, "the second start opened a window of its own");
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(files.size(), 1);
        const QStringList received = files.constFirst().constFirst().toStringList();
        QCOMPARE(received.size(), 1);
        QCOMPARE(encodeArgument(received.constFirst()), path);
        const FileReadResult read = readPhotoFile(received.constFirst());
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.bytes, content);
    }

    void theNameIsFreeAgainOnceTheFirstEnds()
    {
        {
            SingleInstance first(connect(), kAppId);
            QCOMPARE(first.claim({}), SingleInstance::Role::Primary);
        }
        SingleInstance next(connect(), kAppId);
        QCOMPARE(next.claim({}), SingleInstance::Role::Primary);
    }

    // Each of these must end in a window of the start's own, never in files lost.
    void withoutAnAnswerAStartOpensItsOwnWindow()
    {
        const QDBusConnection noBus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=%1").arg(m_dir.filePath(QStringLiteral("no-bus"))), QStringLiteral("no-bus"));
        SingleInstance alone(noBus, kAppId);
        QCOMPARE(alone.claim({ QStringLiteral("/tmp/a.png") }), SingleInstance::Role::Alone);

        // The name held by something that does not serve the app's interface.
        QDBusConnection squatter = connect();
        QVERIFY(squatter.registerService(kAppId));
        SingleInstance second(connect(), kAppId);
        QCOMPARE(second.claim({ QStringLiteral("/tmp/a.png") }, 2000), SingleInstance::Role::Alone);
        squatter.unregisterService(kAppId);
    }

    void objectPathFollowsTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("reverse DNS") << kAppId << QStringLiteral("/io/github/quillmar/Quillmar");
        QTest::newRow("dash") << QStringLiteral("org.example.my-app") << QStringLiteral("/org/example/my_app");
    }

    void objectPathFollowsTheId()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(SingleInstance::objectPath(id), path);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
