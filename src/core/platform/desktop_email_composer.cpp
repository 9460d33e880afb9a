// SPDX-License-Identifier: MIT
#include "core/platform/desktop_email_composer.h"

#include "base/utils/system_error.h"
#include "core/platform/mailer_arguments.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kEmailInterface = QStringLiteral("org.freedesktop.portal.Email");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kMailer = QStringLiteral("xdg-email");

// The portal's answers on the request object.
constexpr uint kPortalSuccess = 0;
constexpr uint kPortalCancelled = 1;
// xdg-email's exit code when it finds no mail client to run.
constexpr int kMailerNoClient = 3;
constexpr qint64 kMailerErrorBytes = 2000;

// One compose request: the portal first, xdg-email when no portal does it. Deletes itself
// once `done` has run.
class ComposeRequest : public QObject {
    Q_OBJECT

public:
    ComposeRequest(QDBusConnection bus, const DesktopEmailComposerOptions &options, QObject *parent)
        : QObject(parent)
        , m_bus(std::move(bus))
        , m_options(options)
    {
    }

    void start(const QStringList &attachmentPaths, const QString &subject, const QString &parentWindow,
        std::function<void(const ComposeOutcome &)> done);

private slots:
    // The results the signal also carries are empty for this portal.
    void onResponse(uint response);

private:
    QString openAttachments(QList<QDBusUnixFileDescriptor> &files) const;
    void askPortal(const QString &parentWindow, const QList<QDBusUnixFileDescriptor> &files);
    void listenOn(const QString &requestPath);
    void runMailer();
    void finish(ComposeOutcome::Status status, const QString &error = {});

    QDBusConnection m_bus;
    DesktopEmailComposerOptions m_options;
    QStringList m_attachments; // absolute paths
    QString m_subject;
    std::function<void(const ComposeOutcome &)> m_done;
    QString m_requestPath; // the portal request listened to, if any
    bool m_awaitingPortal = false;
};

// The request object's path the portal will use, known before the call so that its answer
// cannot come before we listen.
QString expectedRequestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void ComposeRequest::start(const QStringList &attachmentPaths, const QString &subject, const QString &parentWindow,
    std::function<void(const ComposeOutcome &)> done)
{
    m_done = std::move(done);
    m_subject = subject;
    for (const QString &path : attachmentPaths)
        m_attachments << QFileInfo(path).absoluteFilePath();

    QList<QDBusUnixFileDescriptor> files;
    if (const QString error = openAttachments(files); !error.isEmpty()) {
        finish(ComposeOutcome::Status::failed, error);
        return;
    }
    // Files reach the portal only as open descriptors.
    if (m_bus.isConnected() && m_bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing))
        askPortal(parentWindow, files);
    else
        runMailer();
}

// Each attachment opened for reading: the portal gets these, and a file that cannot be read
// is reported before any mail client opens without it.
QString ComposeRequest::openAttachments(QList<QDBusUnixFileDescriptor> &files) const
{
    for (const QString &path : m_attachments) {
        // Non-blocking, so that a named pipe given as a file cannot hang the app.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return QStringLiteral("Cannot read %1: %2").arg(path, systemErrorText(errno));
        QDBusUnixFileDescriptor file;
        file.giveFileDescriptor(fd);
        struct stat info { };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return QStringLiteral("Not a file: %1").arg(path);
        files << file;
    }
    return {};
}

void ComposeRequest::askPortal(const QString &parentWindow, const QList<QDBusUnixFileDescriptor> &files)
{
    const QString token = QStringLiteral("quillmar%1").arg(QRandomGenerator::global()->generate());
    listenOn(expectedRequestPath(m_bus, token));

    // A portal that goes away before answering has opened nothing.
    auto *portalWatcher
        = new QDBusServiceWatcher(kPortalService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_awaitingPortal)
            runMailer();
    });

    QVariantMap options { { QStringLiteral("handle_token"), token },
        { QStringLiteral("attachment_fds"), QVariant::fromValue(files) } };
    if (!m_subject.isEmpty())
        options.insert(QStringLiteral("subject"), m_subject);
    QDBusMessage call
        = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kEmailInterface, QStringLiteral("ComposeEmail"));
    call << parentWindow << options;
    m_awaitingPortal = true;
    auto *reply = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_options.portalTimeoutMs), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> handle = *watcher;
        if (!m_awaitingPortal)
            return; // answered already
        // No portal, no Email interface in it, an error or no reply in time.
        if (handle.isError())
            runMailer();
        else if (handle.value().path() != m_requestPath) // older portals choose the path themselves
            listenOn(handle.value().path());
    });
}

void ComposeRequest::listenOn(const QString &requestPath)
{
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(
            kPortalService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this, SLOT(onResponse(uint)));
    m_requestPath = requestPath;
    m_bus.connect(
        kPortalService, m_requestPath, kRequestInterface, QStringLiteral("Response"), this, SLOT(onResponse(uint)));
}

void ComposeRequest::onResponse(uint response)
{
    if (!m_awaitingPortal)
        return;
    if (response == kPortalSuccess)
        finish(ComposeOutcome::Status::opened);
    else if (response == kPortalCancelled)
        finish(ComposeOutcome::Status::cancelled);
    else // the portal could not do it (no mail client it knows of): xdg-email may
        runMailer();
}

void ComposeRequest::runMailer()
{
    m_awaitingPortal = false;
    const QString program = QStandardPaths::findExecutable(kMailer, m_options.programPaths);
    if (program.isEmpty()) {
        finish(ComposeOutcome::Status::noMailClient,
            QStringLiteral("No mail client can be opened: the desktop portal does not offer one and %1 is not "
                           "installed")
                .arg(kMailer));
        return;
    }
    // What follows is UTF-8, whatever the locale, as QProcess passes it.
    QStringList arguments { QStringLiteral("--utf8") };
    if (const QString subject = MailerArguments::subject(m_subject); !subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    for (const QString &path : std::as_const(m_attachments)) {
        QString error;
        const QString plain = MailerArguments::plainPath(path, error); // absolute: never an option
        if (plain.isEmpty()) {
            finish(ComposeOutcome::Status::failed, error);
            return;
        }
        arguments << QStringLiteral("--attach") << plain;
    }

    // Not a child of this request: when the mail client keeps it running, it outlives the
    // request (and the app) rather than being killed with it.
    auto *mailer = new QProcess;
    mailer->setProgram(program);
    mailer->setArguments(arguments);
    mailer->setStandardInputFile(QProcess::nullDevice());
    mailer->setStandardOutputFile(QProcess::nullDevice());
    connect(mailer, &QProcess::finished, mailer, &QObject::deleteLater);
    // The end of what it says on its error output, bounded: a mail client it runs may write
    // there for as long as it runs.
    auto said = std::make_shared<QByteArray>();
    const auto keepEnd = [mailer, said] {
        said->append(mailer->readAllStandardError());
        said->remove(0, std::max<qsizetype>(0, said->size() - kMailerErrorBytes));
    };
    connect(mailer, &QProcess::readyReadStandardError, mailer, keepEnd);
    connect(mailer, &QProcess::errorOccurred, this, [this, mailer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            finish(ComposeOutcome::Status::failed,
                QStringLiteral("Cannot run %1: %2").arg(kMailer, mailer->errorString()));
            mailer->deleteLater();
        }
    });
    connect(mailer, &QProcess::finished, this, [this, said, keepEnd](int exitCode, QProcess::ExitStatus exitStatus) {
        if (exitStatus == QProcess::NormalExit && exitCode == 0) {
            finish(ComposeOutcome::Status::opened);
            return;
        }
        keepEnd();
        const QString words = QString::fromLocal8Bit(*said).trimmed();
        const QString how = exitStatus == QProcess::CrashExit
            ? QStringLiteral("%1 crashed").arg(kMailer)
            : QStringLiteral("%1 failed with exit code %2").arg(kMailer).arg(exitCode);
        finish(exitStatus == QProcess::NormalExit && exitCode == kMailerNoClient ? ComposeOutcome::Status::noMailClient
                                                                                 : ComposeOutcome::Status::failed,
            words.isEmpty() ? how : how + QStringLiteral(": ") + words);
    });
    mailer->start();
    QTimer::singleShot(m_options.mailerSettleMs, this, [this] { finish(ComposeOutcome::Status::opened); });
}

void ComposeRequest::finish(ComposeOutcome::Status status, const QString &error)
{
    if (!m_done)
        return;
    m_awaitingPortal = false;
    const auto done = std::exchange(m_done, nullptr);
    done(ComposeOutcome { status, error });
    deleteLater();
}
} // namespace

DesktopEmailComposer::DesktopEmailComposer(QDBusConnection bus, DesktopEmailComposerOptions options)
    : m_bus(std::move(bus))
    , m_options(std::move(options))
{
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
}

void DesktopEmailComposer::compose(const QStringList &attachmentPaths, const QString &subject,
    const QString &parentWindow, std::function<void(const ComposeOutcome &)> done)
{
    auto *request = new ComposeRequest(m_bus, m_options, this);
    request->start(attachmentPaths, subject, parentWindow, std::move(done));
}

#include "desktop_email_composer.moc"
