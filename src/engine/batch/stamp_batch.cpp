// SPDX-License-Identifier: MIT
#include "engine/batch/stamp_batch.h"

#include "engine/concurrency/background_work.h"
#include "engine/decode/display_image.h"
#include "engine/watermark_error.h"
#include "engine/write/new_file_writer.h"

#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {
// What the output keeps of one stamped photo, into `outcome`; throws when it fails.
void finish(QImage &&stamped, const QString &name, const BatchOutput &output, PhotoOutcome &outcome)
{
    if (output.kind == BatchOutput::Kind::Picture) {
        outcome.picture = fitWithin(stamped, output.pictureBound);
        return;
    }
    std::optional<ReturnWrapper> encoded = encodeStamped(stamped, name, output.format);
    stamped = QImage(); // the raster is no longer needed while the file is written
    if (!encoded)
        throw WatermarkError(QStringLiteral("the encoder produced no data"));
    if (output.kind == BatchOutput::Kind::Encoded) {
        outcome.encoded = std::move(encoded);
        return;
    }
    const NewFileResult written = writeNewFile(output.folder, encoded->name, encoded->bytes);
    if (!written.ok())
        throw WatermarkError(written.error);
    outcome.storedPath = written.path;
}

PhotoOutcome stampOne(int index, const BatchPhoto &photo, const StampStyle &style, const BatchOutput &output)
{
    PhotoOutcome outcome;
    outcome.index = index;
    try {
        FileReadResult read = photo.read();
        if (!read.ok()) {
            outcome.error = read.error;
            return outcome;
        }
        WatermarkParams params;
        static_cast<StampStyle &>(params) = style;
        params.bytes = std::move(read.bytes);
        params.name = photo.name;
        finish(stampWatermark(params), photo.name, output, outcome);
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    return outcome;
}

// Shared by the workers of one batch; the last one to end reports the end.
struct BatchRun {
    QList<BatchPhoto> photos;
    StampStyle style;
    BatchOutput output;
    std::function<void(PhotoOutcome &&)> onEach;
    std::function<void()> onEnd;
    std::atomic<int> next { 0 };
    std::atomic<int> workersLeft { 0 };
    QMutex reporting;
};
} // namespace

BatchPhoto BatchPhoto::fromBytes(const QString &name, const QByteArray &bytes)
{
    return { name, [bytes] { return FileReadResult { FileReadStatus::Ok, bytes, {} }; } };
}

void startStampBatch(const QList<BatchPhoto> &photos, const StampStyle &style, const BatchOutput &output, int workers,
    std::function<void(PhotoOutcome &&)> onEach, std::function<void()> onEnd)
{
    auto run = std::make_shared<BatchRun>();
    run->photos = photos;
    run->style = style;
    run->output = output;
    run->onEach = std::move(onEach);
    run->onEnd = std::move(onEnd);
    const auto total = int(photos.size());
    const int count = std::clamp(workers, 1, std::max(total, 1));
    run->workersLeft = count;
    for (int worker = 0; worker < count; ++worker) {
        workPool().start([run, total] {
            for (int index; (index = run->next.fetch_add(1)) < total;) {
                PhotoOutcome outcome = stampOne(index, run->photos.at(index), run->style, run->output);
                const QMutexLocker lock(&run->reporting);
                run->onEach(std::move(outcome));
            }
            if (run->workersLeft.fetch_sub(1) == 1)
                run->onEnd();
        });
    }
}

void runStampBatch(const QList<BatchPhoto> &photos, const StampStyle &style, const BatchOutput &output, int workers,
    const std::function<void(PhotoOutcome &&)> &onEach)
{
    QSemaphore ended;
    startStampBatch(photos, style, output, workers, onEach, [&ended] { ended.release(); });
    ended.acquire();
}

std::optional<ReturnWrapper> addWatermarkV2(const WatermarkParams &params)
{
    return encodeStamped(stampWatermark(params), params.name);
}
