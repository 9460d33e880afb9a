// SPDX-License-Identifier: MIT
#include "ui/dialogs/gallery_actions.h"

#include "base/logger/logger.h"
#include "engine/watermark_error.h"
#include "ui/dialogs/stamped_detail_provider.h"
#include "ui/home/screen_batch.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {
// Stores each result of a batch as a new file of the hand-out folder, answering its path.
BatchOutput::Deliver intoHandOutFolder(const JobServices &services)
{
    // The services are captured by value because the returned function is called after this one
    // has ended, when the reference may no longer hold.
    return [services](ReturnWrapper &&result) {
        const NewFileResult written = services.handOutFolder().write(result.name, result.bytes);
        if (!written.ok())
            throw WatermarkError(written.error);
        return written.path;
    };
}

QString firstFailure(const QList<PhotoOutcome> &outcomes)
{
    // The first failure in list order wins; with no failure the text is empty, which send reads as
    // success.
    for (const PhotoOutcome &outcome : outcomes) {
        if (!outcome.ok())
            return outcome.error;
    }
    return {};
}
} // namespace

GalleryActions::GalleryActions(JobServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

void GalleryActions::showSet(const QList<FileWrapper> &photos, const StampStyle &style)
{
    m_photos = photos;
    m_style = style;
    // The files are kept by index, and the same index now means another photo or style.
    m_dragFiles.clear();
    // Lets a prepareDrag batch that is still running see that its set was replaced; otherwise its
    // file would enter the cleared map under an index of the new set.
    ++m_set;
    QList<QByteArray> bytes;
    for (const FileWrapper &photo : photos)
        bytes << photo.bytes;
    // resultSize and detailSource pass this handle back to the provider, so they answer for the
    // set shown last. The long edge is the one copy and the file formats use too.
    m_detailSet = StampedDetailProvider::publish(bytes, style, m_services.outputFormat().longEdge);
}

QSize GalleryActions::resultSize(int index) const { return StampedDetailProvider::resultSize(m_detailSet, index); }

QRect GalleryActions::detailRegion(const QSize &result, const QRectF &visible, const QSizeF &drawn) const
{
    return resultRegionShown(result, visible, drawn);
}

QUrl GalleryActions::detailSource(int index, const QRect &region) const
{
    return StampedDetailProvider::url(m_detailSet, index, region);
}

void GalleryActions::setBusy(bool busy)
{
    // exchange stores the new value and returns the old one, so the signal goes out only on a real
    // change.
    if (std::exchange(m_busy, busy) != busy)
        emit busyChanged();
}

OutputFormat GalleryActions::fileFormat(bool wholeSet) const
{
    OutputFormat format = m_services.outputFormat();
    // Only a whole set may become a PDF: with PDF chosen, send keeps it while prepareDrag makes a
    // JPEG of its single photo.
    if (!wholeSet && format.kind == OutputFormat::Kind::Pdf)
        format.kind = OutputFormat::Kind::Jpeg;
    return format;
}

void GalleryActions::copy(int index)
{
    // A refused call returns without copyEnded, so a caller must not wait for the signal after it.
    if (m_busy || index < 0 || index >= m_photos.size())
        return;
    setBusy(true);
    // The clipboard gets PNG bytes made here on the pool, not an image: given an image, Qt
    // encodes it on the GUI thread each time an application asks for it at paste time,
    // which stops the window for seconds on a full-size photo.
    OutputFormat png;
    png.longEdge = m_services.outputFormat().longEdge;
    // Shared by the two functions below: the first fills it when the picture is made, the second
    // reads it once the batch has ended.
    auto bytes = std::make_shared<QByteArray>();
    runScreenBatch(
        this, { m_photos.at(index) }, m_style,
        BatchOutput::deliveredTo(
            [bytes](ReturnWrapper &&result) {
                *bytes = std::move(result.bytes);
                // Stands where a stored path would be; the code that handles the outcome here
                // doesn't read it.
                return QStringLiteral("clipboard");
            },
            png),
        [](int, int) {},
        [this, bytes](const QList<PhotoOutcome> &outcomes) {
            setBusy(false);
            const bool made = outcomes.size() == 1 && outcomes.first().ok() && !bytes->isEmpty();
            if (made) {
                auto *data = new QMimeData;
                // Set as raw data under its MIME type, so the finished bytes are handed over as
                // they are.
                data->setData(QStringLiteral("image/png"), *bytes);
                // The clipboard takes ownership of the data object, so it is not deleted here.
                QGuiApplication::clipboard()->setMimeData(data);
            } else {
                printErrorLog(QStringLiteral("copy: ") + firstFailure(outcomes), QString());
            }
            emit copyEnded(made);
        });
}

void GalleryActions::prepareDrag(int index)
{
    // Busy is neither checked nor set here, so a drag can be prepared while a copy or send runs.
    if (index < 0 || index >= m_photos.size())
        return;
    const OutputFormat format = fileFormat(false);
    const auto made = m_dragFiles.constFind(index);
    // An earlier file serves again only if the format is still the same and the file is still on
    // disk. After a change from PNG to JPEG, for example, a new one is made and replaces the entry
    // for this index.
    if (made != m_dragFiles.constEnd() && made->format == format && QFileInfo::exists(made->url.toLocalFile())) {
        emit dragReady(index, made->url.toString());
        return;
    }
    runScreenBatch(
        this, { m_photos.at(index) }, m_style, BatchOutput::deliveredTo(intoHandOutFolder(m_services), format),
        [](int, int) {},
        [this, index, format, set = m_set](const QList<PhotoOutcome> &outcomes) {
            // Another preview came while the file was made: this drag is over.
            if (set != m_set)
                return;
            if (outcomes.size() != 1 || !outcomes.first().ok()) {
                const QString reason = firstFailure(outcomes);
                printErrorLog(QStringLiteral("drag: ") + reason, QString());
                emit dragFailed(index, reason);
                return;
            }
            const QUrl url = QUrl::fromLocalFile(outcomes.first().storedPath);
            m_dragFiles.insert(index, { format, url });
            emit dragReady(index, url.toString());
        });
}

void GalleryActions::send(QWindow *window)
{
    if (m_busy || m_photos.isEmpty())
        return;
    // Stays set through the batch and the mail composer's answer, so another send or a copy is
    // refused until sendEnded is due.
    setBusy(true);
    const OutputFormat format = fileFormat(true);
    BatchOutput output = BatchOutput::deliveredTo(intoHandOutFolder(m_services), format);
    if (format.kind == OutputFormat::Kind::Pdf) {
        // A PDF joins the photos in one file, so the batch is given a folder to store in instead
        // of a function that takes results one by one.
        output = BatchOutput::storedIn(
            [services = m_services] {
                QString folder = services.handOutFolder().path();
                if (folder.isEmpty())
                    throw WatermarkError(QStringLiteral("the hand-out folder cannot be made"));
                return folder;
            },
            format);
    }
    // Worked out before the batch starts, so the window pointer need not stay valid while the
    // photos are made.
    const QString parentWindow = portalParentWindow(window);
    // The mail is about what the photos are for, as the stamp on them says.
    const QString subject = m_style.text.section(QLatin1Char('\n'), 0, 0);
    // Reads as null once this object is destroyed, so a composer's answer that comes after that is
    // dropped without touching a member.
    QPointer<GalleryActions> self(this);
    const auto compose = [self, parentWindow, subject](const QStringList &files) {
        self->m_services.emailComposer().compose(files, subject, parentWindow, [self](const ComposeOutcome &outcome) {
            if (!self)
                return;
            // A chooser of mail programs that the user closed is no failure.
            const QString error = outcome.isFailure() ? outcome.error : QString();
            if (!error.isEmpty())
                printErrorLog(QStringLiteral("send: ") + error, QString());
            // Cleared before the signal, so a handler of sendEnded can start the next send at
            // once.
            self->setBusy(false);
            emit self->sendEnded(error);
        });
    };
    const auto fail = [this](const QString &error) {
        printErrorLog(QStringLiteral("send: ") + error, QString());
        setBusy(false);
        emit sendEnded(error);
    };
    runScreenBatch(
        this, m_photos, m_style, output, [this](int done, int total) { emit progress(done, total); },
        [compose, fail](const QList<PhotoOutcome> &outcomes) {
            // A mail with some of the photos missing is not what was asked for.
            if (const QString failure = firstFailure(outcomes); !failure.isEmpty()) {
                fail(failure);
                return;
            }
            // The pages of a PDF all name its one file.
            QStringList files;
            for (const PhotoOutcome &outcome : outcomes)
                files << outcome.storedPath;
            // Three pages of one PDF give the same path three times, and the mail gets one
            // attachment.
            files.removeDuplicates();
            compose(files);
        });
}

QString portalParentWindow(const QWindow *window)
{
    // Only an X11 window gets a handle here; with no window or on another platform the text is
    // empty.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // The id is written in hexadecimal without a 0x prefix: window 4194311 gives "x11:400007".
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}
