// SPDX-License-Identifier: MIT
#include "cli/stamp_runner.h"

#include "base/utils/argument_bytes.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/background_work.h"
#include "engine/io/bounded_file_reader.h"
#include "engine/io/unique_fd.h"

#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Where the whole run fails, the message names the program, as a Unix tool's does.
constexpr QLatin1String kProgramPrefix("quillmar-stamp: ");

// A path Qt's own file name conversion cannot reach (bytes that are not UTF-8) is opened
// by its bytes and then named through the descriptor, "/proc/self/fd/N"; every other
// path is used as it is.
class ReachablePath {
public:
    explicit ReachablePath(const QString &argument, int extraFlags = 0)
        : m_argument(argument)
        , m_path(argument)
    {
        if (!hasUndecodableBytes(argument))
            return;
        // O_PATH: opens nothing, so a named pipe cannot block here; the reader's own
        // checks see the file the name leads to.
        m_fd = UniqueFd(::open(encodeArgument(argument).constData(), O_PATH | O_CLOEXEC | extraFlags));
        if (m_fd.valid())
            m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd.get());
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }

    QString path() const { return m_path; }
    QString error() const { return m_error; }
    // The message or path with the descriptor's name replaced by what the user typed.
    QString shown(const QString &text) const
    {
        return m_path == m_argument ? text : QString(text).replace(m_path, m_argument);
    }

private:
    QString m_argument;
    QString m_path;
    QString m_error;
    UniqueFd m_fd;
};

// The name the result is named after: bytes that are not text become U+FFFD, so that the
// result's own name is valid UTF-8 whatever the source's was.
QString sourceName(const QString &argument)
{
    QString name = QFileInfo(argument).fileName();
    uchar byte = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isEscapedByte(name, i, &byte))
            name[i] = QChar::ReplacementCharacter;
    }
    return name;
}

// The file behind one argument, read when the batch reaches it; the reader's messages name
// the path as the user typed it.
BatchPhoto photoAt(const QString &argument)
{
    return { sourceName(argument), [argument] {
                const ReachablePath source(argument);
                if (!source.error().isEmpty())
                    return FileReadResult { FileReadStatus::Unreadable, {}, source.error() };
                FileReadResult read = readPhotoFile(source.path());
                read.error = source.shown(read.error);
                return read;
            } };
}

// Creates the folder and its missing parents from the bytes the user typed. Gives the
// system's reason when it cannot, in the words of strerror.
QString makeFolder(const QString &folder)
{
    const QByteArray bytes = encodeArgument(folder);
    const auto made = [](const QByteArray &path) { return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST; };
    for (qsizetype slash = bytes.indexOf('/', 1); slash >= 0; slash = bytes.indexOf('/', slash + 1)) {
        if (!made(bytes.left(slash)))
            return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!made(bytes))
        return QString::fromLocal8Bit(std::strerror(errno));
    // EEXIST also stands for a file of that name.
    struct stat status { };
    if (::stat(bytes.constData(), &status) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return S_ISDIR(status.st_mode) ? QString() : QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

// The run's last line: how many photos were stamped, and into which PDF when there is one.
QString summary(int total, int failed, const QString &pdfPath, const CommandLineTexts &texts)
{
    if (pdfPath.isEmpty())
        return failed == 0 ? texts.summaryAll.arg(total)
                           : texts.summaryFailures.arg(total - failed).arg(total).arg(failed);
    return failed == 0 ? texts.summaryPdf.arg(total).arg(pdfPath)
                       : texts.summaryPdfFailures.arg(total - failed).arg(total).arg(pdfPath).arg(failed);
}
} // namespace

int runStamp(
    const StampOptions &options, const CommandLineTexts &texts, const std::function<void(const QString &)> &report)
{
    if (const QString reason = makeFolder(options.outDir); !reason.isEmpty()) {
        report(kProgramPrefix + texts.cannotCreateFolder.arg(options.outDir, reason));
        return 1;
    }
    const ReachablePath outDir(options.outDir, O_DIRECTORY);
    if (!outDir.error().isEmpty()) {
        report(kProgramPrefix + texts.cannotOpenFolder.arg(options.outDir, outDir.error()));
        return 1;
    }

    QList<BatchPhoto> photos;
    for (const QString &file : options.files)
        photos << photoAt(file);
    int completed = 0;
    int failed = 0;
    QString pdfPath; // where the photos went, for a PDF
    const auto total = int(photos.size());
    // `jobs` workers on the work pool: the PNG writer's bands run on the same pool's idle
    // threads, so a batch that keeps every core busy gets no extra threads while a single
    // photo gets all the cores.
    QThreadPool &pool = workPool();
    pool.setMaxThreadCount(std::max(pool.maxThreadCount(), options.jobs));
    runStampBatch(photos, options.style, BatchOutput::storedIn(outDir.path(), options.format), options.jobs,
        [&](PhotoOutcome &&outcome) {
            // Progress lines come in the order photos finish, numbered as they do.
            ++completed;
            const QString &path = options.files.at(outcome.index);
            if (!outcome.ok()) {
                ++failed;
                report(texts.photoFailed.arg(completed).arg(total).arg(path, outDir.shown(outcome.error)));
                return;
            }
            if (options.format.kind == OutputFormat::Kind::Pdf)
                pdfPath = outDir.shown(outcome.storedPath);
            if (!options.quiet) {
                report(QStringLiteral("[%1/%2] %3 -> %4")
                           .arg(completed)
                           .arg(total)
                           .arg(path, outDir.shown(outcome.storedPath)));
            }
        });

    if (!options.quiet)
        report(summary(total, failed, pdfPath, texts));
    return failed == 0 ? 0 : 1;
}
