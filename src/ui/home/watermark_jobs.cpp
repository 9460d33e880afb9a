// SPDX-License-Identifier: MIT
#include "ui/home/watermark_jobs.h"

#include "base/logger/logger.h"
#include "base/utils/local_file_url.h"
#include "core/crash/privacy_scrubber.h"
#include "core/runtime/error_reporting.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/background_work.h"
#include "engine/io/bounded_file_reader.h"
#include "engine/watermark_error.h"
#include "engine/write/new_file_writer.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/home/home_page_state.h"
#include "ui/home/screen_batch.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QtConcurrent>

#include <memory>

namespace {
// Form values are printed the way the form holds them: reals with a point.
QString describe(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        return number == std::floor(number) ? QString::number(number, 'f', 1) : QString::number(number, 'g', 17);
    }
    return value.toString();
}

// A photo that failed, as its name and its reason: the log, the tile and the summary say it so.
// A result that was made but could not be stored goes by the name it was to be stored under.
QString failureLine(const PhotoOutcome &outcome, const QList<FileWrapper> &images)
{
    const QString name = outcome.resultName.isEmpty() ? images.at(outcome.index).name : outcome.resultName;
    return name + QStringLiteral(": ") + outcome.error;
}

// Each photo that failed, in list order.
QStringList failureLines(const QList<PhotoOutcome> &outcomes, const QList<FileWrapper> &images)
{
    QStringList lines;
    for (const PhotoOutcome &outcome : outcomes) {
        if (!outcome.ok())
            lines << failureLine(outcome, images);
    }
    return lines;
}

// The folder the user chose (none for the photo album); the batch asks only once the choice
// is made. Throws when the save was abandoned meanwhile.
std::optional<QString> chosenDestination(const SaveDestination &destination)
{
    const auto choice = destination.chosen();
    if (!choice)
        throw WatermarkError(QStringLiteral("the save was cancelled"));
    return *choice;
}

// The gallery shows the stamped pixels at the size of the largest screen edge, so that
// fitting, and a first zoom step, stay sharp without keeping full-size rasters.
QSize previewBound()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() * screen->devicePixelRatio() : QSize(1920, 1080);
    const int edge = std::max(pixels.width(), pixels.height());
    return QSize(edge, edge);
}
} // namespace

WatermarkJobs::WatermarkJobs(HomePageState &state, JobServices services)
    : m_state(state)
    , m_services(std::move(services))
    , m_gallery(m_services)
{
}

std::function<void(int, int)> WatermarkJobs::progressReporter()
{
    return [this](int done, int total) { emit progress(done, total); };
}

WatermarkJobs::~WatermarkJobs()
{
    // Results held for a folder nobody can choose any more would be kept for ever, and the
    // photos not stored yet are no longer wanted once the screen is gone.
    if (const auto run = m_openSave.lock())
        run->destination->abandon();
}

std::optional<StampStyle> WatermarkJobs::readForm()
{
    FormState &form = *m_state.form();
    if (!form.validate())
        return std::nullopt;
    StampStyle style;
    style.text = m_state.textField()->value().toString();
    // Before the text reaches any log line, so that no report made later can carry it.
    rememberWatermarkText(style.text);
    printDebugLog(
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(form.values())).toJson(QJsonDocument::Compact)));

    style.color = m_state.colorField()->value().toUInt();
    style.opacity = m_state.opacityField()->value().toDouble();
    // The screen has no font or spacing controls: the renderer's own defaults apply, and
    // the line says so as it always has.
    printDebugLog(QStringLiteral("text: ") + style.text + QStringLiteral(", color: ") + QString::number(style.color)
        + QStringLiteral(", opacity: ") + describe(m_state.opacityField()->value())
        + QStringLiteral(", fontFamily: null, fontSize: null, textGap: null, rowGap: null"));
    return style;
}

bool WatermarkJobs::passPermissionGate()
{
    const Permissions permission = m_services.permissionChecker().check();
    if (permission == Permissions::none)
        return true;
    emit permissionNeeded(permission == Permissions::photos ? Photos : Storage);
    return false;
}

void WatermarkJobs::openAppSettings() { m_services.appSettingsOpener().openAppSettings(); }

void WatermarkJobs::pickImages()
{
    if (!passPermissionGate()) {
        emit pickFinished();
        return;
    }
    gotoPickImages();
}

void WatermarkJobs::gotoPickImages()
{
    const int limit = roomLeft();
    QPointer<WatermarkJobs> self(this);
    m_services.imagePicker().pickImages(limit, [self](const PickOutcome &outcome) {
        if (!self)
            return;
        if (!outcome.error.isEmpty()) {
            reportUncaughtError(outcome.error, QString());
            emit self->pickFinished();
            return;
        }
        self->appendFiles(outcome.files);
    });
}

void WatermarkJobs::addFiles(const QList<QUrl> &urls)
{
    QList<PickedFile> files;
    const int room = roomLeft();
    for (const QUrl &url : urls) {
        if (files.size() >= room)
            break;
        if (!url.isLocalFile())
            continue;
        const QString path = localFilePath(url);
        files << PickedFile { path, QFileInfo(path).fileName() };
    }
    appendFiles(files);
}

int WatermarkJobs::roomLeft() const
{
    return std::max(0, ImageListModel::kMaxImages - int(m_state.images()->count()) - m_arriving);
}

void WatermarkJobs::appendFiles(const QList<PickedFile> &picked)
{
    // A desktop dialog does not stop at the limit: what it gave beyond the room is not read.
    const QList<PickedFile> files = picked.mid(0, roomLeft());
    if (files.isEmpty()) {
        emit pickFinished();
        return;
    }
    m_arriving += int(files.size());
    // Every file of one pick is read at the same time; the list changes once, after all
    // of them were read, and not at all when any read failed.
    struct ReadOutcome {
        QList<FileWrapper> entries;
        QString error;
    };
    runInBackground<ReadOutcome>(
        this,
        [files] {
            const QList<ReadOutcome> reads
                = QtConcurrent::blockingMapped(&workPool(), files, [](const PickedFile &file) {
                      FileReadResult read = readPhotoFile(file.path);
                      if (!read.ok())
                          return ReadOutcome { {}, QStringLiteral("cannot read %1: %2").arg(file.path, read.error) };
                      return ReadOutcome { { FileWrapper { file.path, std::move(read.bytes), file.name } }, QString() };
                  });
            ReadOutcome pick;
            for (const ReadOutcome &read : reads) {
                if (!read.error.isEmpty())
                    return ReadOutcome { {}, read.error };
                pick.entries += read.entries;
            }
            return pick;
        },
        [this, arriving = int(files.size())](const ReadOutcome &outcome) {
            m_arriving -= arriving;
            if (outcome.error.isEmpty())
                m_state.images()->append(outcome.entries);
            else
                reportUncaughtError(outcome.error, QString());
            emit pickFinished();
        });
}

void WatermarkJobs::markFailedSources(
    const QStringList &keys, const QList<FileWrapper> &images, const QList<PhotoOutcome> &outcomes)
{
    for (const PhotoOutcome &outcome : outcomes) {
        if (!outcome.ok() && outcome.index < keys.size())
            m_state.images()->markFailed(keys[outcome.index], failureLine(outcome, images));
    }
}

void WatermarkJobs::preview()
{
    const auto form = readForm();
    if (!form) {
        emit previewFinished();
        return;
    }
    emit started();
    // The list as it is now; later changes do not reach this job.
    const QStringList keys = m_state.images()->keys();
    const QList<FileWrapper> images = m_state.images()->images();
    m_gallery.showSet(images, *form);
    // The gallery opens on the first photo as soon as it is stamped; the pages after it
    // show their busy sign until theirs are. Once the gallery is closed, or another preview
    // took its place, the photos not yet stamped are no longer wanted.
    auto run = std::make_shared<PreviewRun>();
    m_openPreview = run;
    run->pages = StampedImageProvider::open(int(images.size()));
    run->photos = QList<PreviewRun::Photo>(images.size(), PreviewRun::Photo::Waiting);
    // At the size the photos will be saved at, so that the text is seen as it will read.
    BatchOutput output = BatchOutput::pictures(previewBound(), m_services.outputFormat().longEdge);
    if (!run->pages.isEmpty())
        output.stopped = [first = run->pages.first()] { return !StampedImageProvider::isOpen(first); };
    runScreenBatch(
        this, images, *form, output,
        // Counted on the overlay until the gallery opens; the overlay is then another job's.
        [this, run](int done, int total) {
            if (!run->opened)
                emit progress(done, total);
        },
        [this, run, images](const QList<PhotoOutcome> &outcomes) {
            const QStringList failures = failureLines(outcomes, images);
            if (!failures.isEmpty())
                printErrorLog(failures.first(), QString());
            else
                printDebugLog(QStringLiteral("Length of images: ") + QString::number(outcomes.size()));
            returnFreedMemoryToTheSystem();
            if (!run->opened && !run->cancelled) {
                if (!run->pages.isEmpty())
                    StampedImageProvider::release(run->pages.first());
                emit previewFailed();
            }
            emit previewFinished();
        },
        [this, run, keys, images](const PhotoOutcome &outcome) {
            const QString failure = outcome.ok() ? QString() : failureLine(outcome, images);
            StampedImageProvider::fill(run->pages.at(outcome.index), outcome.picture, failure);
            if (!outcome.ok())
                markFailedSources(keys, images, { outcome });
            run->photos[outcome.index] = outcome.ok() ? PreviewRun::Photo::Stamped : PreviewRun::Photo::Failed;
            openOnceTheFirstPageIsThere(*run);
        });
}

void WatermarkJobs::openOnceTheFirstPageIsThere(PreviewRun &run)
{
    if (run.opened || run.cancelled)
        return;
    // The first photo in list order that was stamped, once every photo before it has
    // ended: the photos before it could not be, and their pages say why.
    for (int index = 0; index < run.photos.size() && run.photos[index] != PreviewRun::Photo::Waiting; ++index) {
        if (run.photos[index] == PreviewRun::Photo::Stamped) {
            run.opened = true;
            emit previewReady(run.pages, index);
            return;
        }
    }
}

void WatermarkJobs::save()
{
    const auto form = readForm();
    if (!form) {
        emit saveFinished();
        return;
    }
    if (!passPermissionGate()) {
        emit saveFinished();
        return;
    }
    emit started();
    const QStringList keys = m_state.images()->keys();
    const QList<FileWrapper> images = m_state.images()->images();
    // The photos are stamped while the user picks the folder: the chooser opens at once,
    // and each result waits for the choice and is stored as soon as it is made, so a save
    // holds the results of the photos under way, never all of them.
    auto run = std::make_shared<SaveRun>();
    run->total = int(images.size());
    m_openSave = run;
    const JobServices services = m_services;
    const auto destination = run->destination;
    OutputFormat format = m_services.outputFormat();
    // The photo album takes photos, not documents (a choice carried over from a desktop).
    if (m_services.storesInAlbum && format.kind == OutputFormat::Kind::Pdf)
        format.kind = OutputFormat::Kind::Jpeg;
    const auto abandoned = [destination] { return destination->abandoned(); };
    BatchOutput output;
    if (format.kind == OutputFormat::Kind::Pdf) {
        // The pages of one document are kept until the last is made; it is stored once the
        // folder is known too.
        run->oneDocument = true;
        output = BatchOutput::storedIn(
            [destination] {
                const std::optional<QString> folder = chosenDestination(*destination);
                if (!folder)
                    throw WatermarkError(QStringLiteral("the save was cancelled"));
                return *folder;
            },
            format, abandoned);
    } else {
        output = BatchOutput::deliveredTo(
            [services, destination](ReturnWrapper &&result) {
                if (!saveToDevice(services, result, chosenDestination(*destination)))
                    throw WatermarkError(QStringLiteral("the photo album did not take it"));
                return result.name;
            },
            format, abandoned);
    }
    output.destination = destination;
    runScreenBatch(this, images, *form, output, progressReporter(),
        [this, run, keys, images](const QList<PhotoOutcome> &outcomes) {
            run->failures = failureLines(outcomes, images);
            for (const QString &failure : std::as_const(run->failures))
                printErrorLog(failure, QString());
            run->saved = int(std::ranges::count_if(outcomes, &PhotoOutcome::ok));
            run->batchEnded = true;
            // Only what keeps a photo from being stamped is the photo's own fault and shows on
            // its tile; a write that failed is the folder's.
            QList<PhotoOutcome> notStamped;
            std::copy_if(outcomes.cbegin(), outcomes.cend(), std::back_inserter(notStamped),
                [](const PhotoOutcome &outcome) { return !outcome.ok() && outcome.resultName.isEmpty(); });
            markFailedSources(keys, images, notStamped);
            endSaveOnceDecided(run);
        });
    if (m_services.storesInAlbum) {
        destination->choose(std::nullopt);
        run->folderDecided = true;
        endSaveOnceDecided(run);
        return;
    }
    QPointer<WatermarkJobs> self(this);
    m_services.folderPicker().pickFolder([self, run](const FolderOutcome &folder) {
        if (!self)
            return;
        if (!folder.error.isEmpty()) {
            printErrorLog(folder.error, QString());
            run->destination->abandon();
            self->endSave(*run, 0, { folder.error });
            return;
        }
        // Closing the folder chooser is the user changing their mind, not a failed save:
        // the stamping stops, the overlay goes away with no message and nothing is written.
        if (!folder.folder) {
            run->destination->abandon();
            run->told = true;
            emit self->saveCancelled();
            returnFreedMemoryToTheSystem();
            emit self->saveFinished();
            return;
        }
        run->destination->choose(folder.folder);
        run->folderDecided = true;
        self->endSaveOnceDecided(run);
    });
}

void WatermarkJobs::cancel()
{
    if (const auto run = m_openPreview.lock(); run && !run->opened && !run->cancelled) {
        run->cancelled = true;
        // The batch asks whether its pages are still wanted; now they are not.
        if (!run->pages.isEmpty())
            StampedImageProvider::release(run->pages.first());
        emit cancelled();
        return;
    }
    if (const auto run = m_openSave.lock(); run && !run->told) {
        run->destination->abandon();
        run->told = true;
        returnFreedMemoryToTheSystem();
        emit cancelled();
        emit saveFinished();
    }
}

void WatermarkJobs::endSaveOnceDecided(const std::shared_ptr<SaveRun> &run)
{
    // Photos that all failed before the folder was chosen end the batch early; the chooser
    // is still open then, and the save ends with the user's answer.
    if (!run->batchEnded || !run->folderDecided)
        return;
    endSave(*run, run->saved, run->failures);
}

void WatermarkJobs::endSave(SaveRun &run, int saved, const QStringList &failures)
{
    if (std::exchange(run.told, true))
        return;
    returnFreedMemoryToTheSystem();
    emit saveEnded(saved, run.total, failures, run.oneDocument);
    emit saveFinished();
}

bool saveToDevice(const JobServices &services, const ReturnWrapper &result, const std::optional<QString> &folder)
{
    if (services.storesInAlbum) {
        const QVariant answer = services.albumSaver().saveImage(result.bytes, 100, result.name);
        printDebugLog(QStringLiteral("result: ")
            + QString::fromUtf8(QJsonDocument::fromVariant(answer).toJson(QJsonDocument::Compact)));
        const QVariantMap map = answer.toMap();
        return answer.typeId() == QMetaType::QVariantMap
            && map.value(QStringLiteral("isSuccess")).typeId() == QMetaType::Bool
            && map.value(QStringLiteral("isSuccess")).toBool();
    }
    printDebugLog(QStringLiteral("selectedDirectory: ") + folder.value_or(QStringLiteral("null")));
    if (!folder)
        return false;
    // Two results of one save may share a name (same source name, same second): the
    // writer picks a free name instead of replacing, so every stored image is on disk.
    const NewFileResult written = writeNewFile(*folder, result.name, result.bytes);
    if (!written.ok())
        throw std::runtime_error(written.error.toStdString());
    return true;
}
