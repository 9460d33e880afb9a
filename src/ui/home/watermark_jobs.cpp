// SPDX-License-Identifier: MIT
#include "watermark_jobs.h"

#include "app/app_config.h"
#include "app/error_reporting.h"
#include "constants/platform_family.h"
#include "dialogs/dialog_util.h"
#include "dialogs/stamped_image_provider.h"
#include "engine/new_file_writer.h"
#include "home_page_state.h"
#include "i18n/locale_settings.h"
#include "io/bounded_file_reader.h"
#include "logger/logger.h"
#include "navigation/app_navigator.h"
#include "overlay/loading_overlay.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

namespace {
// Form values are printed the way the form holds them: absent as null, reals with a point.
QString describe(const std::optional<QVariant> &value)
{
    if (!value || !value->isValid())
        return QStringLiteral("null");
    if (value->typeId() == QMetaType::Double) {
        const double number = value->toDouble();
        return number == std::floor(number) ? QString::number(number, 'f', 1) : QString::number(number, 'g', 17);
    }
    return value->toString();
}

// Runs `work` on the thread pool and hands its result to `done` on the GUI thread.
template<typename Result>
void runInBackground(QObject *context, std::function<Result()> work, std::function<void(const Result &)> done)
{
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, done] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

struct RenderOne {
    std::optional<ReturnWrapper> result;
    QString error;
};

struct StoreOutcome {
    int total = 0;
    int saved = 0;
    QString error;
};

const Translations &texts() { return LocaleSettings::instance().translations(); }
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
    printDebugLog(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(form.values())).toJson(QJsonDocument::Compact)));

    WatermarkParams params;
    params.text = form.value(QStringLiteral("text"))->toString();
    params.color = form.value(QStringLiteral("color"))->toUInt();
    params.opacity = form.value(QStringLiteral("opacity"))->toDouble();
    if (const auto font = form.value(QStringLiteral("font")))
        params.font = font->toString();
    if (const auto fontSize = form.value(QStringLiteral("fontSize")))
        params.fontSize = fontSize->toDouble();
    if (const auto textGap = form.value(QStringLiteral("textGap")))
        params.textGap = textGap->toDouble();
    if (const auto rowGap = form.value(QStringLiteral("rowGap")))
        params.rowGap = rowGap->toDouble();

    printDebugLog(QStringLiteral("text: ") + params.text + QStringLiteral(", color: ") + QString::number(params.color)
        + QStringLiteral(", opacity: ") + describe(form.value(QStringLiteral("opacity")))
        + QStringLiteral(", fontFamily: ") + describe(form.value(QStringLiteral("font")))
        + QStringLiteral(", fontSize: ") + describe(form.value(QStringLiteral("fontSize")))
        + QStringLiteral(", textGap: ") + describe(form.value(QStringLiteral("textGap")))
        + QStringLiteral(", rowGap: ") + describe(form.value(QStringLiteral("rowGap"))));
    return params;
}

bool WatermarkJobs::passPermissionGate()
{
    const Permissions permission = PlatformServices::permissionChecker().check();
    if (permission == Permissions::none)
        return true;
    const auto &permissions = texts().dialogs().permissions();
    const auto &texts = permission == Permissions::photos ? permissions.photos() : permissions.storage();
    const QString appName = Translations::appName(AppConfig::shared().flavor);
    DialogUtil::showCustomDialog(texts.title(), texts.description(appName), ::texts().buttons().ignore(),
        ::texts().buttons().turnOn(), [] {
            NavigatorUtil::pop();
            PlatformServices::appSettingsOpener().openAppSettings();
        });
    return false;
}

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
            const QList<ReadOutcome> reads = QtConcurrent::blockingMapped(files, [](const PickedFile &file) {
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

void WatermarkJobs::renderAll(const WatermarkParams &form, std::function<void(const RenderOutcome &)> done)
{
    // The list as it is now; later changes do not reach this job.
    const QList<FileWrapper> images = m_state.images()->images();
    runInBackground<RenderOutcome>(
        this,
        [images, form] {
            const QList<RenderOne> rendered = QtConcurrent::blockingMapped(images, [form](const FileWrapper &image) {
                WatermarkParams params = form;
                params.bytes = image.bytes;
                params.name = image.name;
                try {
                    return RenderOne { addWatermarkV2(params), QString() };
                } catch (const std::exception &e) {
                    return RenderOne { std::nullopt, image.name + QStringLiteral(": ") + QString::fromUtf8(e.what()) };
                }
            });
            RenderOutcome outcome;
            for (const RenderOne &one : rendered) {
                outcome.results << one.result;
                if (!one.error.isEmpty() && outcome.error.isEmpty())
                    outcome.error = one.error;
            }
            return outcome;
        },
        std::move(done));
}

void WatermarkJobs::preview()
{
    const auto form = readForm();
    if (!form) {
        emit previewFinished();
        return;
    }
    LoadingOverlay::instance().show();
    renderAll(*form, [this](const RenderOutcome &outcome) {
        LoadingOverlay::instance().dismiss();
        if (!outcome.error.isEmpty()) {
            printErrorLog(outcome.error, QString());
            emit previewFinished();
            return;
        }
        printDebugLog(QStringLiteral("Length of images: ") + QString::number(outcome.results.size()));
        QList<QByteArray> pngs;
        for (const auto &result : outcome.results) {
            if (result)
                pngs << result->bytes;
        }
        DialogUtil::showImagePreviewDialog(StampedImageProvider::publish(pngs));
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
    LoadingOverlay::instance().show();
    renderAll(*form, [this](const RenderOutcome &outcome) {
        if (!outcome.error.isEmpty()) {
            LoadingOverlay::instance().showError(texts().homePage().savedFailure());
            printErrorLog(outcome.error, QString());
            emit saveFinished();
            return;
        }
        if (isMobile()) {
            storeAll(outcome.results, std::nullopt);
            return;
        }
        // The overlay stays up while the user picks the folder.
        QPointer<WatermarkJobs> self(this);
        PlatformServices::folderPicker().pickFolder([self, results = outcome.results](const FolderOutcome &folder) {
            if (!self)
                return;
            if (!folder.error.isEmpty()) {
                LoadingOverlay::instance().showError(texts().homePage().savedFailure());
                printErrorLog(folder.error, QString());
                emit self->saveFinished();
                return;
            }
            self->storeAll(results, folder.folder);
        });
    });
}

void WatermarkJobs::storeAll(const QList<std::optional<ReturnWrapper>> &results, const std::optional<QString> &folder)
{
    runInBackground<StoreOutcome>(
        this,
        [results, folder] {
            StoreOutcome outcome;
            // One after the other, in list order; a failing write ends the loop.
            for (const auto &result : results) {
                if (!result)
                    continue;
                try {
                    const bool stored = saveToDevice(*result, folder);
                    ++outcome.total;
                    outcome.saved += stored ? 1 : 0;
                } catch (const std::exception &e) {
                    outcome.error = QString::fromUtf8(e.what());
                    break;
                }
            }
            return outcome;
        },
        [this](const StoreOutcome &outcome) {
            if (!outcome.error.isEmpty()) {
                LoadingOverlay::instance().showError(texts().homePage().savedFailure());
                printErrorLog(outcome.error, QString());
            } else {
                showSaveSummary(outcome.total, outcome.saved);
            }
            emit saveFinished();
        });
}

void WatermarkJobs::showSaveSummary(int total, int saved)
{
    const auto &home = texts().homePage();
    auto &overlay = LoadingOverlay::instance();
    if (saved == 0)
        overlay.showError(home.savedFailure());
    else if (saved == total)
        overlay.showSuccess(home.savedSuccess());
    else
        overlay.showInfo(home.saveInfo(saved, total - saved));
}

bool saveToDevice(const ReturnWrapper &result, const std::optional<QString> &folder)
{
    if (isMobile()) {
        const QVariant answer = PlatformServices::albumSaver().saveImage(result.bytes, 100, result.name);
        printDebugLog(QStringLiteral("result: ") + QString::fromUtf8(QJsonDocument::fromVariant(answer).toJson(QJsonDocument::Compact)));
        const QVariantMap map = answer.toMap();
        return answer.typeId() == QMetaType::QVariantMap && map.value(QStringLiteral("isSuccess")).typeId() == QMetaType::Bool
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
