// SPDX-License-Identifier: MIT
#include "ui/home/watermark_jobs.h"

#include "core/concurrency/background_work.h"
#include "core/constants/platform_family.h"
#include "core/crash/privacy_scrubber.h"
#include "core/engine/display_image.h"
#include "core/engine/new_file_writer.h"
#include "core/io/bounded_file_reader.h"
#include "core/logger/logger.h"
#include "core/runtime/error_reporting.h"
#include "ui/dialogs/stamped_image_provider.h"
#include "ui/home/home_page_state.h"
#include "ui/settings/settings_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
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

// Runs `work` on the app's work pool and hands its result to `done` on the GUI thread.
template <typename Result>
void runInBackground(QObject *context, std::function<Result()> work, std::function<void(const Result &)> done)
{
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, done] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&workPool(), std::move(work)));
}

// What a job keeps of one stamped photo: the picture for the gallery, or the encoded file.
template <typename Kept>
using KeepStamped = std::function<std::optional<Kept>(const QImage &stamped, const QString &sourceName)>;

template <typename Kept> struct RenderedOne {
    std::optional<Kept> kept;
    QString error;
};

// A whole batch, in list order; errors[i] is empty when image i was stamped.
template <typename Kept> struct RenderOutcome {
    QList<std::optional<Kept>> results;
    QStringList errors;
    int finished = 0;

    QString firstError() const
    {
        for (const QString &error : errors) {
            if (!error.isEmpty())
                return error;
        }
        return {};
    }
};

// Starts one task per image, all at once, and calls `done` once every task has ended.
// Only what `keep` returns outlives a task, so a batch never holds nine full rasters.
template <typename Kept>
void renderAll(WatermarkJobs *context, const QList<FileWrapper> &images, const WatermarkParams &form,
    KeepStamped<Kept> keep, std::function<void(const RenderOutcome<Kept> &)> done)
{
    const int total = int(images.size());
    auto outcome = std::make_shared<RenderOutcome<Kept>>();
    outcome->results.resize(total);
    outcome->errors.resize(total);
    emit context->progress(0, total);
    if (total == 0) {
        done(*outcome);
        return;
    }
    for (int index = 0; index < total; ++index) {
        runInBackground<RenderedOne<Kept>>(
            context,
            [image = images[index], form, keep] {
                WatermarkParams params = form;
                params.bytes = image.bytes;
                params.name = image.name;
                try {
                    return RenderedOne<Kept> { keep(stampWatermark(params), image.name), QString() };
                } catch (const std::exception &e) {
                    return RenderedOne<Kept> { std::nullopt,
                        image.name + QStringLiteral(": ") + QString::fromUtf8(e.what()) };
                }
            },
            [context, outcome, index, total, done](const RenderedOne<Kept> &one) {
                outcome->results[index] = one.kept;
                outcome->errors[index] = one.error;
                emit context->progress(++outcome->finished, total);
                if (outcome->finished == total)
                    done(*outcome);
            });
    }
}

// The outcome of storing one result: whether it was stored, or why storing failed.
struct StoreStep {
    bool stored = false;
    QString error;
};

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

WatermarkJobs::WatermarkJobs(HomePageState &state)
    : m_state(state)
{
}

std::optional<WatermarkParams> WatermarkJobs::readForm()
{
    FormState &form = *m_state.form();
    if (!form.validate())
        return std::nullopt;
    WatermarkParams params;
    params.text = m_state.textField()->value().toString();
    // Before the text reaches any log line, so that no report made later can carry it.
    rememberWatermarkText(params.text);
    printDebugLog(
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(form.values())).toJson(QJsonDocument::Compact)));

    params.color = m_state.colorField()->value().toUInt();
    params.opacity = m_state.opacityField()->value().toDouble();
    // The screen has no font or spacing controls: the renderer's own defaults apply, and
    // the line says so as it always has.
    printDebugLog(QStringLiteral("text: ") + params.text + QStringLiteral(", color: ") + QString::number(params.color)
        + QStringLiteral(", opacity: ") + describe(m_state.opacityField()->value())
        + QStringLiteral(", fontFamily: null, fontSize: null, textGap: null, rowGap: null"));
    return params;
}

bool WatermarkJobs::passPermissionGate()
{
    const Permissions permission = PlatformServices::permissionChecker().check();
    if (permission == Permissions::none)
        return true;
    emit permissionNeeded(permission == Permissions::photos ? Photos : Storage);
    return false;
}

void WatermarkJobs::openAppSettings() { PlatformServices::appSettingsOpener().openAppSettings(); }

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
    const int limit = ImageListModel::kMaxImages - m_state.images()->count();
    QPointer<WatermarkJobs> self(this);
    PlatformServices::imagePicker().pickImages(limit, [self](const PickOutcome &outcome) {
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
    const int room = ImageListModel::kMaxImages - m_state.images()->count();
    for (const QUrl &url : urls) {
        if (files.size() >= room)
            break;
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        files << PickedFile { path, QFileInfo(path).fileName() };
    }
    appendFiles(files);
}

void WatermarkJobs::appendFiles(const QList<PickedFile> &files)
{
    if (files.isEmpty()) {
        emit pickFinished();
        return;
    }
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
        [this](const ReadOutcome &outcome) {
            if (outcome.error.isEmpty())
                m_state.images()->append(outcome.entries);
            else
                reportUncaughtError(outcome.error, QString());
            emit pickFinished();
        });
}

void WatermarkJobs::markFailedSources(const QStringList &keys, const QStringList &errors)
{
    for (int index = 0; index < errors.size() && index < keys.size(); ++index) {
        if (!errors[index].isEmpty())
            m_state.images()->markFailed(keys[index], errors[index]);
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
    KeepStamped<QImage> keep = [bound = previewBound()](const QImage &stamped, const QString &) {
        return std::optional<QImage>(fitWithin(stamped, bound));
    };
    renderAll<QImage>(
        this, m_state.images()->images(), *form, keep, [this, keys](const RenderOutcome<QImage> &outcome) {
            const QString error = outcome.firstError();
            if (!error.isEmpty()) {
                printErrorLog(error, QString());
                markFailedSources(keys, outcome.errors);
                returnFreedMemoryToTheSystem();
                emit previewFailed();
                emit previewFinished();
                return;
            }
            printDebugLog(QStringLiteral("Length of images: ") + QString::number(outcome.results.size()));
            QList<QImage> pictures;
            for (const auto &picture : outcome.results) {
                if (picture)
                    pictures << *picture;
            }
            emit previewReady(StampedImageProvider::publish(pictures));
            emit previewFinished();
        });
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
    const OutputFormat format = SettingsController::instance().outputFormat();
    KeepStamped<ReturnWrapper> keep = [format](const QImage &stamped, const QString &sourceName) {
        return encodeStamped(stamped, sourceName, format);
    };
    renderAll<ReturnWrapper>(
        this, m_state.images()->images(), *form, keep, [this, keys](const RenderOutcome<ReturnWrapper> &outcome) {
            const QString error = outcome.firstError();
            if (!error.isEmpty()) {
                printErrorLog(error, QString());
                markFailedSources(keys, outcome.errors);
                QStringList failures = outcome.errors;
                failures.removeAll(QString());
                endSave(0, int(outcome.results.size()), failures);
                return;
            }
            // Absent results are skipped and not counted at all.
            auto run = std::make_shared<StoreRun>();
            for (const auto &result : outcome.results) {
                if (result)
                    run->results << *result;
            }
            if (isMobile()) {
                storeNext(run);
                return;
            }
            // The overlay stays up while the user picks the folder.
            QPointer<WatermarkJobs> self(this);
            PlatformServices::folderPicker().pickFolder([self, run](const FolderOutcome &folder) {
                if (!self)
                    return;
                if (!folder.error.isEmpty()) {
                    printErrorLog(folder.error, QString());
                    self->endSave(0, int(run->results.size()), { folder.error });
                    return;
                }
                // Closing the folder chooser is the user changing their mind, not a failed
                // save: the overlay goes away with no message and nothing is written.
                if (!folder.folder) {
                    emit self->saveCancelled();
                    returnFreedMemoryToTheSystem();
                    emit self->saveFinished();
                    return;
                }
                run->folder = folder.folder;
                self->storeNext(run);
            });
        });
}

void WatermarkJobs::storeNext(const std::shared_ptr<StoreRun> &run)
{
    const int total = int(run->results.size());
    emit progress(run->next, total);
    if (run->next == total) {
        endSave(run->saved, total, run->failures);
        return;
    }
    // One after the other, in list order. A failing write costs only its own photo: the
    // others are still tried, and the summary counts what reached the disk.
    const QString name = run->results[run->next].name;
    ReturnWrapper result = std::exchange(run->results[run->next], ReturnWrapper {});
    runInBackground<StoreStep>(
        this,
        [result = std::move(result), folder = run->folder] {
            try {
                return StoreStep { saveToDevice(result, folder), QString() };
            } catch (const std::exception &e) {
                return StoreStep { false, QString::fromUtf8(e.what()) };
            }
        },
        [this, run, name](const StoreStep &step) {
            if (!step.error.isEmpty())
                printErrorLog(step.error, QString());
            if (!step.stored)
                run->failures << (step.error.isEmpty() ? name : name + QStringLiteral(": ") + step.error);
            run->saved += step.stored ? 1 : 0;
            ++run->next;
            storeNext(run);
        });
}

void WatermarkJobs::endSave(int saved, int total, const QStringList &failures)
{
    returnFreedMemoryToTheSystem();
    emit saveEnded(saved, total, failures);
    emit saveFinished();
}

bool saveToDevice(const ReturnWrapper &result, const std::optional<QString> &folder)
{
    if (isMobile()) {
        const QVariant answer = PlatformServices::albumSaver().saveImage(result.bytes, 100, result.name);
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
