// SPDX-License-Identifier: MIT
#include "core/platform/desktop_email_composer.h"
#include "environment_guard.h"
#include "private_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <list>
#include <optional>
#include <unistd.h>

namespace {
// ServedPortal claims this name on the private bus and exports the fake at the path below; the
// request handles are built on that path too.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// Bounds every wait for an answer; a test never asserts how fast one comes.
constexpr int kWaitMs = 20000;

// A bus with nothing on it that can be started on demand: no real portal can answer on it.
const char *const kBusConfig = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:tmpdir=/tmp</listen>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";

// Reads from the descriptor's current position to its end, 4096 bytes at a time. A read of 0 is
// the end and a negative one an error, which gives a marker text that makes the comparison with
// the expected contents fail. The descriptor stays owned by the argument, so it is not closed
// here.
QByteArray readAll(const QDBusUnixFileDescriptor &descriptor)
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(descriptor.fileDescriptor(), buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    return got == 0 ? bytes : QByteArray("<read failed>");
}

// Serves org.freedesktop.portal.Email as the desktop portal does: a request object per call,
// whose Response signal follows the reply. Records what each call carried.
class FakeEmailPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")

public:
    // Negative, so that they cannot collide with the response codes 0, 1 and 2 that the tests pass
    // through the same int.
    enum Answer : int { noReply = -2, replyThenQuit = -1 }; // besides the portal's response codes

    struct Call {
        QString parentWindow;
        QString subject;
        QString token;
        QString attachmentsType; // the D-Bus signature they came in
        QList<QByteArray> attachments; // what each descriptor reads
    };

    explicit FakeEmailPortal(int answer)
        : m_answer(answer)
    {
    }

    // One entry per ComposeEmail call in order of arrival, added before the answer is chosen, so a
    // call left without a reply is recorded as well.
    QList<Call> calls;

signals:
    void replied();

public slots:
    // Q_SCRIPTABLE puts the slot on the bus, as the object is exported with ExportScriptableSlots.
    // The attachments are read and the call recorded first; then m_answer decides between no
    // reply, a reply alone, and a reply followed by the Response signal.
    Q_SCRIPTABLE QDBusObjectPath ComposeEmail(const QString &parentWindow, const QVariantMap &options)
    {
        Call call { parentWindow, options.value(QStringLiteral("subject")).toString(),
            options.value(QStringLiteral("handle_token")).toString(), {}, {} };
        const QVariant attachments = options.value(QStringLiteral("attachment_fds"));
        // A compound value inside a variant map arrives as a QDBusArgument that is not decoded
        // yet, so the signature used on the wire can still be seen here.
        call.attachmentsType = attachments.value<QDBusArgument>().currentSignature();
        const auto files = qdbus_cast<QList<QDBusUnixFileDescriptor>>(attachments);
        for (const QDBusUnixFileDescriptor &file : files)
            call.attachments << readAll(file);
        calls << call;

        if (m_answer == noReply) {
            // Tells QtDBus not to send the returned value. The empty path below therefore never
            // goes out, and the caller waits until it gives up by itself.
            setDelayedReply(true);
            return {};
        }
        // Builds the request path from the caller's unique name, without its colon and with dots
        // as underscores, and the caller's token: ":1.42" with token "t" gives
        // /org/freedesktop/portal/desktop/request/1_42/t.
        QString sender = message().service().mid(1);
        const QString handle = kPortalPath + QStringLiteral("/request/")
            + sender.replace(QLatin1Char('.'), QLatin1Char('_')) + '/' + call.token;
        if (m_answer != replyThenQuit) {
            // Copied here because connection() is only valid while the call is being handled, and
            // the lambda runs later.
            QDBusConnection bus = connection();
            // The zero timer runs after this slot has returned, so the reply with the handle goes
            // out before the signal. The code is cast to uint because the Response signal carries
            // an unsigned number.
            QTimer::singleShot(0, this, [bus, handle, answer = uint(m_answer)]() mutable {
                QDBusMessage response = QDBusMessage::createSignal(
                    handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
                response << answer << QVariantMap();
                bus.send(response);
            });
        }
        // Also put off to a later turn of the event loop: a listener may destroy this object,
        // which must not happen while the call is still being answered.
        QTimer::singleShot(0, this, &FakeEmailPortal::replied);
        return QDBusObjectPath(handle);
    }

private:
    int m_answer;
};

// What a fake xdg-email records of its arguments, or nothing when it never ran.
std::optional<QStringList> recordedArguments(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList arguments;
    // The fake scripts end each argument with a NUL, which no argument can contain, so spaces and
    // line breaks survive. "a", NUL, "b", NUL splits into "a", "b" and an empty piece; a run
    // without arguments gives just that empty piece.
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    arguments.removeLast(); // after the last terminator
    return arguments;
}

// The situations in which the portal cannot do the job; in each of them the mail has to reach
// xdg-email instead.
enum class Bus {
    noPortal, // a session bus on which nothing serves the portal
    noBus, // no session bus at all
    portalWithoutEmail, // the portal's name owned, the Email interface missing
    silentPortal, // a portal that never replies
};
// Where xdg-email hands the mail to.
enum class Client {
    thunderbird, // run as thunderbird -compose "subject=..,attachment='a,b'"
    mailtoHandler, // handed a mailto: URL through xdg-open
};

// The fields of a -compose argument as Thunderbird's compose window reads them: pairs
// parted by commas outside quotes; a quoted value taken as it is, any other percent-decoded.
QMap<QString, QString> thunderbirdFields(const QString &argument)
{
    // Starts with one empty pair so that last() has something to append to.
    QStringList pairs { QString() };
    QChar quote;
    QChar previous;
    for (int i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        const QChar next = i + 1 < argument.size() ? argument.at(i + 1) : QChar();
        // A quote closes only before a comma or at the end, so an apostrophe inside a value does
        // no harm: in subject='a'b',attachment='x' the one after a is plain text. The branch below
        // opens a quote only straight after an equals sign.
        if (!quote.isNull() && c == quote && (next == QLatin1Char(',') || next.isNull()))
            quote = QChar();
        else if ((c == QLatin1Char('\'') || c == QLatin1Char('"')) && previous == QLatin1Char('=') && quote.isNull())
            quote = c;
        // Runs after the quote state was updated, so the comma behind a closing quote parts two
        // pairs, while the one in attachment='a,b' stays in its value.
        if (c == QLatin1Char(',') && quote.isNull())
            pairs << QString();
        else
            pairs.last() += c;
        previous = c;
    }
    QMap<QString, QString> fields;
    for (const QString &pair : pairs) {
        // The first equals sign parts name and value, so later ones belong to the value. A pair
        // without one is dropped.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString value = pair.mid(equals + 1);
        // The length check keeps a single quote character from counting as both the opening and
        // the closing one.
        const bool quoted
            = value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''));
        fields.insert(
            pair.left(equals), quoted ? value.mid(1, value.size() - 2) : QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return fields;
}

// The subject and the files of a mail as its client reads what xdg-email gave it.
struct ReceivedMail {
    QString subject;
    QStringList attachments;
};

// Takes the recorded command line apart for the given client. A command line of another shape
// gives nullopt, which the test reports along with the arguments.
std::optional<ReceivedMail> receivedMail(Client client, const QStringList &arguments)
{
    ReceivedMail mail;
    if (client == Client::thunderbird) {
        if (arguments.size() != 2 || arguments.first() != QLatin1String("-compose"))
            return std::nullopt;
        const QMap<QString, QString> fields = thunderbirdFields(arguments.at(1));
        mail.subject = fields.value(QStringLiteral("subject"));
        // The field is one list parted by commas, so a path with a comma would come apart here and
        // upset the count of attachments. Without the field the list is empty.
        mail.attachments = fields.value(QStringLiteral("attachment")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        return mail;
    }
    if (arguments.size() != 1 || !arguments.first().startsWith(QLatin1String("mailto:?")))
        return std::nullopt;
    // Drops the eight characters of "mailto:?" and splits before decoding, so an ampersand written
    // as %26 stays inside its value.
    for (const QString &field : arguments.first().mid(8).split(QLatin1Char('&'))) {
        // Takes all that follows the first equals sign, further ones included, and only then
        // decodes it.
        const QString value = QUrl::fromPercentEncoding(field.section(QLatin1Char('='), 1).toUtf8());
        if (field.startsWith(QLatin1String("subject=")))
            mail.subject = value;
        else if (field.startsWith(QLatin1String("attach=")))
            mail.attachments << value;
    }
    return mail;
}
} // namespace

Q_DECLARE_METATYPE(Bus)
Q_DECLARE_METATYPE(Client)
Q_DECLARE_METATYPE(ComposeOutcome::Status)

// A compose window asked of the desktop portal, with the attachments as open files, or of
// xdg-email when no portal does it; every way ends in one answer.
class TestDesktopEmailComposer : public QObject {
    Q_OBJECT

private:
    // Holds the bus configuration and one folder per test run; QTemporaryDir removes it with all
    // its contents when the test object goes.
    QTemporaryDir m_dir;
    PrivateBus m_bus;
    int m_mailers = 0;
    QString m_mailerDir; // holds the fake xdg-email of the current test
    QString m_record; // where it writes its arguments

    // Hides QObject::connect inside this class, so signal connections here have to be written with
    // the QObject:: prefix.
    QDBusConnection connect() { return m_bus.connect(); }

    // The processes this test process has started and not reaped yet, by process id.
    static QStringList childProcesses()
    {
        QStringList children;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        // The kernel lists children under the thread that started them, so the lists of all
        // threads are joined. A process that has ended still appears until it is reaped.
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile list(tasks.filePath(task + QStringLiteral("/children")));
            if (list.open(QIODevice::ReadOnly))
                children += QString::fromLatin1(list.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        return children;
    }

    // Nothing listens at this path, so the result is a connection object that is not connected, as
    // on a system without a session bus.
    static QDBusConnection noBus()
    {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
    }

    // A fake xdg-email that records its arguments, says `complaint` on its error output and
    // exits with `exitCode`. Returns where it was put, to search for programs there.
    QStringList installMailer(int exitCode, const QString &complaint = {})
    {
        // The script writes each argument followed by a NUL, then the complaint, then exits. The
        // record path and the complaint are put between single quotes, so neither may contain one.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "for argument in \"$@\"; do printf '%s\\000' \"$argument\"; done > '%1'\n"
                                              "printf '%s' '%2' >&2\n"
                                              "exit %3\n")
                                   .arg(m_record, complaint)
                                   .arg(exitCode);
        QFile file(m_mailerDir + QStringLiteral("/xdg-email"));
        // A failed write gives an empty list instead of a folder.
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) != script.toUtf8().size())
            return {};
        // Without the execute bit the file could not be started as a program. It is closed when
        // this method returns, before a composer can run it.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return { m_mailerDir };
    }

    // Attachments with these names and distinct contents, in the current test's folder;
    // answers their paths.
    QStringList makeAttachments(const QStringList &names, QList<QByteArray> *contents = nullptr)
    {
        QStringList paths;
        for (int i = 0; i < names.size(); ++i) {
            const QString path = m_mailerDir + QLatin1Char('/') + names.at(i);
            // Contents differ in length, letter and name, so a swapped or cut file shows: the
            // first is 100 times "a" plus its name, the second 200 times "b" plus its name.
            const QByteArray bytes = QByteArray(qsizetype(100) * (i + 1), char('a' + i)) + names.at(i).toUtf8();
            QFile file(path);
            // An empty list stands for failure, which tests can notice by comparing its size with
            // the number of names.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return {};
            paths << path;
            if (contents)
                *contents << bytes;
        }
        return paths;
    }

    // Starts one request and returns its outcome only if the callback came exactly once. Silence
    // until kWaitMs and a repeated answer both give nullopt, hence the message "not one answer" in
    // the tests.
    static std::optional<ComposeOutcome> composeAndWait(DesktopEmailComposer &composer, const QStringList &paths,
        const QString &subject, const QString &parentWindow = {})
    {
        std::optional<ComposeOutcome> outcome;
        int calls = 0;
        composer.compose(paths, subject, parentWindow, [&](const ComposeOutcome &answer) {
            outcome = answer;
            ++calls;
        });
        // Events are processed during the wait, which the fake portal needs: it lives in this same
        // thread and answers through the event loop.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs))
            return std::nullopt;
        // A second answer would come soon after the first.
        QTest::qWait(50);
        return calls == 1 ? outcome : std::nullopt;
    }

    // The portal's name and object on a connection of their own.
    struct ServedPortal {
        QDBusConnection bus;
        FakeEmailPortal portal;

        // With exportEmail false the name is owned but no object stands behind it, so a call
        // reaches a portal that lacks the Email interface.
        ServedPortal(QDBusConnection connection, int answer, bool exportEmail = true)
            : bus(std::move(connection))
            , portal(answer)
        {
            // The object is exported before the name is claimed, so nobody can find the name on
            // the bus without its object.
            if (exportEmail)
                bus.registerObject(kPortalPath, &portal, QDBusConnection::ExportScriptableSlots);
            bus.registerService(kPortalService);
        }
        // Gives up the name first, so clients see the portal leave the bus. A named connection
        // stays in QtDBus's own table until it is disconnected by name, hence the last line.
        ~ServedPortal()
        {
            bus.unregisterService(kPortalService);
            bus.unregisterObject(kPortalPath);
            QDBusConnection::disconnectFromBus(bus.name());
        }
        // A copy would give up the same name and close the same connection a second time.
        ServedPortal(const ServedPortal &) = delete;
        ServedPortal &operator=(const ServedPortal &) = delete;
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // QtDBus can only marshal a list of descriptors once that list type is registered.
        qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kBusConfig);
        file.close();
        // A skip in initTestCase skips all the tests of this class, not just this slot.
        if (!m_bus.start(QStringLiteral("--config-file=") + config))
            QSKIP("dbus-daemon cannot start here");
        QVERIFY(!m_bus.address().isEmpty());
        // The portal gets its attachments as descriptors sent over the bus; on a transport that
        // cannot pass them the portal tests would mean nothing.
        QVERIFY(connect().connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing));
    }

    void cleanupTestCase() { m_bus.stop(); }

    void init()
    {
        // init runs before each data row, so each one gets its own folder: bin-1, bin-2 and so on.
        // A record left by an earlier row can thus not be taken for a run of xdg-email in this
        // one.
        m_mailerDir = m_dir.filePath(QStringLiteral("bin-%1").arg(++m_mailers));
        QVERIFY(QDir().mkdir(m_mailerDir));
        // Only the path is set here. The file appears when a fake program runs, and its absence is
        // how the tests tell that none did.
        m_record = m_mailerDir + QStringLiteral("/arguments");
    }

    void thePortalGetsEveryFileOpenAndTheSubject_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("parentWindow");

        QTest::newRow("one file") << QStringList { "a.png" } << QStringLiteral("ID photos") << QString();
        QTest::newRow("names with spaces, dashes, non-ASCII")
            << QStringList { "b c.png", "-d.jpg", "carta d'identità 身份证.webp" } << QStringLiteral("Documenti: è")
            << QStringLiteral("x11:4a0000c");
        QTest::newRow("no subject") << QStringList { "e.png", "f.png" } << QString() << QString();
    }

    void thePortalGetsEveryFileOpenAndTheSubject()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, subject);
        QFETCH(QString, parentWindow);

        QList<QByteArray> contents;
        const QStringList paths = makeAttachments(names, &contents);
        QCOMPARE(paths.size(), names.size());
        ServedPortal served(connect(), 0);
        // A working xdg-email is installed although the portal should be enough, so that a
        // needless second mail would leave a record for the last check to find.
        DesktopEmailComposer composer(connect(), { installMailer(0), 5000, 10000 });

        const auto outcome = composeAndWait(composer, paths, subject, parentWindow);
        QVERIFY2(outcome, "not one answer");
        QCOMPARE(outcome->status, ComposeOutcome::Status::opened);
        QVERIFY(outcome->error.isEmpty());
        QCOMPARE(served.portal.calls.size(), 1);
        const FakeEmailPortal::Call &call = served.portal.calls.constFirst();
        QCOMPARE(call.attachmentsType, QStringLiteral("ah"));
        // Compares what was read through the descriptors, in the order the files were given, so a
        // wrong, repeated or swapped file fails.
        QCOMPARE(call.attachments, contents);
        QCOMPARE(call.subject, subject);
        QCOMPARE(call.parentWindow, parentWindow);
        // The token is the last part of the request path on which the fake sends its Response.
        QVERIFY(!call.token.isEmpty());
        QVERIFY2(!recordedArguments(m_record), "xdg-email ran as well");
    }

    void thePortalsAnswerDecides_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("mailerExit"); // -1: no xdg-email
        QTest::addColumn<ComposeOutcome::Status>("status");
        QTest::addColumn<bool>("mailerRuns");

        using Status = ComposeOutcome::Status;
        QTest::newRow("opened") << 0 << 0 << Status::opened << false;
        // A user who cancels has decided: xdg-email must not open a second window, unlike after a
        // failure of the portal.
        QTest::newRow("cancelled by the user") << 1 << 0 << Status::cancelled << false;
        QTest::newRow("failed, xdg-email opens it") << 2 << 0 << Status::opened << true;
        QTest::newRow("failed, no xdg-email") << 2 << -1 << Status::noMailClient << false;
        QTest::newRow("portal quits before answering")
            << int(FakeEmailPortal::replyThenQuit) << 0 << Status::opened << true;
    }

    void thePortalsAnswerDecides()
    {
        QFETCH(int, answer);
        QFETCH(int, mailerExit);
        QFETCH(ComposeOutcome::Status, status);
        QFETCH(bool, mailerRuns);

        const QStringList paths = makeAttachments({ QStringLiteral("a.png") });
        // On the heap so that the lambda below can destroy the portal in the middle of the
        // request.
        auto served = std::make_unique<ServedPortal>(connect(), answer);
        if (answer == FakeEmailPortal::replyThenQuit) {
            // Takes the portal off the bus once its reply is out and before any Response, so the
            // composer holds a handle that will never be answered.
            QObject::connect(&served->portal, &FakeEmailPortal::replied, this, [&served] { served.reset(); });
        }
        // For -1 the search folder is the test's own, in which no xdg-email was put.
        DesktopEmailComposer composer(
            connect(), { mailerExit < 0 ? QStringList { m_mailerDir } : installMailer(mailerExit), 5000, 10000 });

        const auto outcome = composeAndWait(composer, paths, QStringLiteral("s"));
        QVERIFY2(outcome, "not one answer");
        QCOMPARE(outcome->status, status);
        // Ties the two together: a failure must come with an error text, while opened and
        // cancelled must come without one.
        QCOMPARE(outcome->isFailure(), !outcome->error.isEmpty());
        QCOMPARE(recordedArguments(m_record).has_value(), mailerRuns);
    }

    void withoutAPortalXdgEmailGetsEachFile_data()
    {
        QTest::addColumn<Bus>("bus");
        QTest::newRow("no portal on the bus") << Bus::noPortal;
        QTest::newRow("no bus") << Bus::noBus;
        QTest::newRow("a portal without the Email interface") << Bus::portalWithoutEmail;
        QTest::newRow("a portal that never replies") << Bus::silentPortal;
    }

    void withoutAPortalXdgEmailGetsEachFile()
    {
        QFETCH(Bus, bus);

        // Two names contain spaces, and the middle one looks like an option of xdg-email but is
        // passed as part of a full path, so it is expected unchanged.
        const QStringList paths = makeAttachments(
            { QStringLiteral("a b.png"), QStringLiteral("--attach"), QStringLiteral("-c d 身份证.jpg") });
        QCOMPARE(paths.size(), 3);
        std::unique_ptr<ServedPortal> served;
        // The other two rows leave this pointer null. noReply has no effect when the interface is
        // not exported, as no call then gets as far as the fake.
        if (bus == Bus::portalWithoutEmail || bus == Bus::silentPortal)
            served = std::make_unique<ServedPortal>(
                connect(), FakeEmailPortal::noReply, /*exportEmail=*/bus == Bus::silentPortal);
        DesktopEmailComposer composer(bus == Bus::noBus ? noBus() : connect(), { installMailer(0), 500, 10000 });

        // Looks like an option and holds both kinds of quotes and a shell variable; it has to
        // arrive as one argument, neither split nor expanded.
        const QString subject = QStringLiteral("--subject 'x' \"y\" $HOME");
        const auto outcome = composeAndWait(composer, paths, subject);
        QVERIFY2(outcome, "not one answer");
        QCOMPARE(outcome->status, ComposeOutcome::Status::opened);
        // Names xdg-email would misread come as plain links to the same files.
        const QStringList expected { QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
            QStringLiteral("--attach"), m_mailerDir + QStringLiteral("/a_b.png"), QStringLiteral("--attach"),
            paths.at(1), QStringLiteral("--attach"), m_mailerDir + QStringLiteral("/-c_d_身份证.jpg") };
        QCOMPARE(recordedArguments(m_record), std::optional(expected));
        // Shows that the silent portal was really asked, once, before xdg-email took over.
        if (bus == Bus::silentPortal)
            QCOMPARE(served->portal.calls.size(), 1);
    }

    void theRealXdgEmailHandsOnTheSubjectAndEveryFile_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("received");

        const QString backslash = QStringLiteral("Only for ACME \\c rental");
        // What is expected in place of the backslash: the similar character U+2216, with the rest
        // of the subject unchanged.
        const QString lookAlike = QStringLiteral("Only for ACME \u2216c rental");
        // Holds the characters with a meaning in either format: the comma and quotes of a -compose
        // argument and the percent sign of a URL, besides text outside ASCII.
        const QString quoted = QStringLiteral("Noleggio, 'ACME' \"Srl\" 100% 身份证");
        QTest::newRow("Thunderbird, a backslash") << Client::thunderbird << backslash << lookAlike;
        QTest::newRow("Thunderbird, quotes, a comma, other scripts") << Client::thunderbird << quoted << quoted;
        QTest::newRow("mailto: handler, a backslash") << Client::mailtoHandler << backslash << lookAlike;
        QTest::newRow("mailto: handler, quotes, a comma, other scripts") << Client::mailtoHandler << quoted << quoted;
    }

    // The installed xdg-email, run in a C locale with no desktop it knows, reaching a fake mail
    // client: the subject arrives whole, and each attachment as one existing file.
    void theRealXdgEmailHandsOnTheSubjectAndEveryFile()
    {
        QFETCH(Client, client);
        QFETCH(QString, subject);
        QFETCH(QString, received);
        // Looked up before PATH is changed below, so this finds the program that is really
        // installed.
        const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        if (xdgEmail.isEmpty())
            QSKIP("xdg-email is not installed (package xdg-utils)");

        // The mail program xdg-mime names, and the fake programs xdg-email runs: Thunderbird
        // or xdg-open, each writing down its arguments.
        const QString record = QStringLiteral("#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\000' \"$argument\"; "
                                              "done > '%1'\n")
                                   .arg(m_record);
        // Decides which way xdg-email goes: thunderbird.desktop is written below, whereas no
        // mailer.desktop exists, so that row ends at xdg-open.
        const QString desktop
            = client == Client::thunderbird ? QStringLiteral("thunderbird") : QStringLiteral("mailer");
        const QString bin = m_mailerDir + QStringLiteral("/bin");
        const QString applications = m_mailerDir + QStringLiteral("/share/applications");
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(applications));
        const auto install = [](const QString &path, const QString &text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size()
                && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        // Answers each query with the chosen desktop file, whatever it is asked.
        QVERIFY(
            install(bin + QStringLiteral("/xdg-mime"), QStringLiteral("#!/bin/sh\necho %1.desktop\n").arg(desktop)));
        QVERIFY(install(bin + QStringLiteral("/thunderbird"), record));
        QVERIFY(install(bin + QStringLiteral("/xdg-open"), record));
        // xdg-email can look this entry up through XDG_DATA_HOME, set below; its Exec line names
        // the fake thunderbird, which comes first in PATH.
        QVERIFY(install(applications + QStringLiteral("/thunderbird.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Mail\nExec=thunderbird %u\n")));

        // A list builds each guard in place and never moves it as more are added, as a growing
        // vector would.
        std::list<EnvironmentGuard> guards;
        // The guard is made before the variable changes. A null value unsets the variable, which
        // is not the same to a shell script as setting it to an empty string.
        const auto set = [&guards](const char *name, const QByteArray &value) {
            guards.emplace_back(name);
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        set("XDG_DATA_HOME", QFile::encodeName(m_mailerDir + QStringLiteral("/share")));
        set("XDG_CURRENT_DESKTOP", "X-Generic");
        set("LC_ALL", "C");
        // Cleared so that the session in which the tests happen to run cannot steer the script
        // towards another mail program or desktop.
        for (const char *name : { "MAILER", "BROWSER", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "XDG_UTILS_DEBUG_LEVEL", "XDG_RUNTIME_DIR" })
            set(name, QByteArray());

        QList<QByteArray> contents;
        // A space, then a comma, an apostrophe and a backslash together, then text outside ASCII:
        // each could break a path on its way through the script.
        const QStringList paths = makeAttachments(
            { QStringLiteral("ID card front.png"), QStringLiteral("c,d'e\\cf.jpg"), QStringLiteral("身份证 è.png") },
            &contents);
        QCOMPARE(paths.size(), 3);
        // Without a bus the request goes to xdg-email at once, searched for only in the folder
        // where the real one was found.
        DesktopEmailComposer composer(noBus(), { { QFileInfo(xdgEmail).absolutePath() }, 5000, 10000 });
        const auto outcome = composeAndWait(composer, paths, subject);
        QVERIFY2(outcome, "not one answer");
        QVERIFY2(outcome->status == ComposeOutcome::Status::opened, qPrintable(outcome->error));

        const auto arguments = recordedArguments(m_record);
        QVERIFY2(arguments, "the mail client never ran");
        const auto mail = receivedMail(client, *arguments);
        QVERIFY2(mail, qPrintable(arguments->join(QLatin1Char(' '))));
        QCOMPARE(mail->attachments.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            // Files are matched by content and not by path, since a client may be handed a link
            // with a simpler name.
            QFile attached(mail->attachments.at(i));
            QVERIFY2(attached.open(QIODevice::ReadOnly), qPrintable(mail->attachments.at(i)));
            QCOMPARE(attached.readAll(), contents.at(i));
        }
        QCOMPARE(mail->subject, received);
    }

    void xdgEmailsEndIsReported_data()
    {
        QTest::addColumn<int>("exitCode"); // -1: not installed
        QTest::addColumn<ComposeOutcome::Status>("status");
        QTest::addColumn<QString>("errorPart");

        using Status = ComposeOutcome::Status;
        QTest::newRow("success") << 0 << Status::opened << QString();
        // Exit code 3 and a missing program share one status, whereas 4 counts as a failure of its
        // own.
        QTest::newRow("no mail client") << 3 << Status::noMailClient << QStringLiteral("exit code 3");
        QTest::newRow("failure, with its words") << 4 << Status::failed << QStringLiteral("cannot start mutt");
        QTest::newRow("not installed") << -1 << Status::noMailClient << QStringLiteral("xdg-email");
    }

    void xdgEmailsEndIsReported()
    {
        QFETCH(int, exitCode);
        QFETCH(ComposeOutcome::Status, status);
        QFETCH(QString, errorPart);

        const QStringList paths = makeAttachments({ QStringLiteral("a.png") });
        // The complaint is written for exit code 0 as well, so the success row also shows that
        // error output alone does not make a failure.
        const QStringList programPaths
            = exitCode < 0 ? QStringList { m_mailerDir } : installMailer(exitCode, QStringLiteral("cannot start mutt"));
        DesktopEmailComposer composer(connect(), { programPaths, 5000, 10000 });

        const auto outcome = composeAndWait(composer, paths, {});
        QVERIFY2(outcome, "not one answer");
        QCOMPARE(outcome->status, status);
        QCOMPARE(outcome->isFailure(), !errorPart.isEmpty());
        QVERIFY2(outcome->error.contains(errorPart), qPrintable(outcome->error));
        // Any text contains an empty string, so the check above proves nothing for the success
        // row; this one does.
        if (errorPart.isEmpty())
            QVERIFY(outcome->error.isEmpty());
        // No subject given: none passed on.
        if (exitCode >= 0)
            QCOMPARE(recordedArguments(m_record),
                std::optional(QStringList { QStringLiteral("--utf8"), QStringLiteral("--attach"), paths.at(0) }));
    }

    void aFileThatCannotBeReadStopsTheRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("missing.png");
        QTest::newRow("a folder") << QStringLiteral("folder.png");
    }

    void aFileThatCannotBeReadStopsTheRequest()
    {
        QFETCH(QString, name);
        // Made for both rows, and mkpath also succeeds when the folder is already there.
        // missing.png is never created.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.png")));
        // A readable file comes first, so the test also shows that the request is not sent with
        // just the part that could be opened.
        const QStringList paths = makeAttachments({ QStringLiteral("a.png") }) << m_dir.filePath(name);
        ServedPortal served(connect(), 0);
        DesktopEmailComposer composer(connect(), { installMailer(0), 5000, 10000 });

        const auto outcome = composeAndWait(composer, paths, QStringLiteral("s"));
        QVERIFY2(outcome, "not one answer");
        QCOMPARE(outcome->status, ComposeOutcome::Status::failed);
        QVERIFY2(outcome->error.contains(m_dir.filePath(name)), qPrintable(outcome->error));
        // Both ways out are ready to work here, so a zero count and the absent record below mean
        // the request was stopped before either was tried.
        QCOMPARE(served.portal.calls.size(), 0);
        QVERIFY(!recordedArguments(m_record));
    }

    void aStillRunningXdgEmailIsTakenForOpened()
    {
        // Some mail clients keep xdg-email running until they end; this one runs while the
        // test keeps the file `running`.
        const QString running = m_mailerDir + QStringLiteral("/running");
        // Opening for writing creates the file, and the temporary object closes it at once; its
        // existence is all the script looks at.
        QVERIFY(QFile(running).open(QIODevice::WriteOnly));
        const QString script = QStringLiteral("#!/bin/sh\nwhile [ -e '%1' ]; do sleep 0.1; done\n").arg(running);
        QFile file(m_mailerDir + QStringLiteral("/xdg-email"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DesktopEmailComposer composer(noBus(), { { m_mailerDir }, 5000, 200 });

        const auto outcome = composeAndWait(composer, makeAttachments({ QStringLiteral("a.png") }), {});
        // Removed before any check, because a failed one leaves the function and the script would
        // then loop on.
        QFile::remove(running);
        QVERIFY2(outcome, "not one answer");
        QCOMPARE(outcome->status, ComposeOutcome::Status::opened);
        // The mail client ends later: its process is then reaped and its handle let go
        // (the sanitized run's leak check would find it otherwise).
        const QStringList onlyTheBus { QString::number(m_bus.processId()) };
        // Polls until the bus daemon is the only child left. A mailer that has ended but was not
        // reaped would still be listed and make this time out.
        QTRY_COMPARE_WITH_TIMEOUT(childProcesses(), onlyTheBus, 20000);
        // Keeps the event loop running a little longer, as the process can be reaped before the
        // object that handled it is released.
        QTest::qWait(200);
    }
};

// The QCoreApplication made here supplies the event loop on which the D-Bus calls and timers
// depend. The moc file covers both Q_OBJECT classes defined in this source.
QTEST_GUILESS_MAIN(TestDesktopEmailComposer)
#include "tst_desktop_email_composer.moc"
