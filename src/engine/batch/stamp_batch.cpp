// SPDX-License-Identifier: MIT
#include "engine/batch/stamp_batch.h"

#include "engine/batch/pdf_set.h"
#include "engine/concurrency/background_work.h"
#include "engine/decode/display_image.h"
#include "engine/watermark_error.h"
#include "engine/write/new_file_writer.h"

#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {
// Shared by the workers of one batch; the last one to end reports the end.
struct BatchRun {
    QList<BatchPhoto> photos;
    StampStyle style;
    BatchOutput output;
    std::function<void(PhotoOutcome &&)> onEach;
    std::function<void()> onEnd;
    std::function<void(int)> onDone;
    std::atomic<int> next { 0 };
    std::atomic<int> workersLeft { 0 };
    QMutex reporting;
    // Delivery goes in list order: a photo's result is handed over once every photo
    // before it has ended, whichever way.
    QMutex turnLock;
    QWaitCondition turnChanged;
    QList<bool> ended;
    int turn = 0; // the first photo that has not ended
    // A PDF stored in a folder: its pages, and the photos whose page it holds, reported
    // once it is written.
    std::unique_ptr<PdfSet> pdf;
    QList<PhotoOutcome> inPdf;

    bool stopped() const { return output.stopped && output.stopped(); }
    void waitForTurn(int index)
    {
        QMutexLocker lock(&turnLock);
        if (turn == index)
            return;
        // Waiting is no work: the worker's place in the pool goes to the next photo.
        lock.unlock();
        const AwayFromWorkPool away;
        lock.relock();
        while (turn != index)
            turnChanged.wait(&turnLock);
    }
    // A worker back from waiting away from the pool (for the user's folder, say) may find
    // it busier than its size: it then leaves the photos left to the others, so that no
    // more are stamped at once than there are threads, each with its raster in memory. The
    // last worker never leaves: it is the one that reports the end.
    bool leavesOverbookedPool()
    {
        if (workPool().activeThreadCount() <= workPool().maxThreadCount())
            return false;
        for (int left = workersLeft.load(); left > 1;) {
            if (workersLeft.compare_exchange_weak(left, left - 1))
                return true;
        }
        return false;
    }
    void markEnded(int index)
    {
        const QMutexLocker lock(&turnLock);
        ended[index] = true;
        while (turn < ended.size() && ended[turn])
            ++turn;
        turnChanged.wakeAll();
    }
};

// The batch no longer wants a photo's result.
struct Dropped { };

// What the output keeps of one stamped photo, into `outcome`; throws when it fails.
void finish(QImage &&stamped, int index, const QString &name, BatchRun &run, PhotoOutcome &outcome)
{
    const BatchOutput &output = run.output;
    if (output.kind == BatchOutput::Kind::Picture) {
        outcome.picture = fitWithin(stamped, output.pictureBound);
        return;
    }
    if (run.stopped())
        throw Dropped {};
    std::optional<ReturnWrapper> encoded = encodeStamped(stamped, name, output.format);
    stamped = QImage(); // the raster is no longer needed while the file is written
    if (!encoded)
        throw WatermarkError(QStringLiteral("the encoder produced no data"));
    outcome.resultName = encoded->name;
    if (output.kind == BatchOutput::Kind::Delivered || run.pdf) {
        run.waitForTurn(index);
        outcome.storedPath = run.pdf ? run.pdf->add(std::move(*encoded)) : output.deliver(std::move(*encoded));
        return;
    }
    const NewFileResult written = writeNewFile(output.folder(), encoded->name, encoded->bytes);
    if (!written.ok())
        throw WatermarkError(written.error);
    outcome.storedPath = written.path;
}

// One photo's outcome; nothing when the batch stopped wanting it.
std::optional<PhotoOutcome> stampOne(int index, BatchRun &run)
{
    const BatchPhoto &photo = run.photos.at(index);
    PhotoOutcome outcome;
    outcome.index = index;
    try {
        if (run.stopped())
            return std::nullopt;
        FileReadResult read = photo.read();
        if (!read.ok()) {
            outcome.error = read.error;
            return outcome;
        }
        WatermarkParams params;
        static_cast<StampStyle &>(params) = run.style;
        params.bytes = std::move(read.bytes);
        params.name = photo.name;
        params.longEdge = run.output.format.longEdge;
        // A picture needs only its bound's pixels: the photo is decoded and stamped at that size.
        const QSize fitBound = run.output.kind == BatchOutput::Kind::Picture ? run.output.pictureBound : QSize();
        finish(stampWatermark(params, fitBound), index, photo.name, run, outcome);
    } catch (const Dropped &) {
        return std::nullopt;
    } catch (const std::exception &error) {
        // A delivery given up because the batch stopped is no failure of the photo's.
        if (run.stopped())
            return std::nullopt;
        outcome.error = QString::fromUtf8(error.what());
        outcome.storedPath.clear();
    }
    return outcome;
}

// Writes the PDF of the photos that made it, and reports them with its path, or with the
// reason it could not be written; unless the batch stopped meanwhile, its folder never
// chosen, say.
void storePdf(BatchRun &run)
{
    if (run.inPdf.isEmpty())
        return;
    NewFileResult written;
    try {
        written = run.pdf->store(run.output.folder());
    } catch (const std::exception &error) {
        written.error = QString::fromUtf8(error.what());
    }
    if (run.stopped())
        return;
    for (PhotoOutcome &outcome : run.inPdf) {
        outcome.storedPath = written.path;
        outcome.error = written.error;
        const QMutexLocker lock(&run.reporting);
        run.onEach(std::move(outcome));
    }
    run.inPdf.clear();
}
} // namespace

BatchPhoto BatchPhoto::fromBytes(const QString &name, const QByteArray &bytes)
{
    return { name, [bytes] { return FileReadResult { FileReadStatus::Ok, bytes, {} }; } };
}

void startStampBatch(const QList<BatchPhoto> &photos, const StampStyle &style, const BatchOutput &output, int workers,
    std::function<void(PhotoOutcome &&)> onEach, std::function<void()> onEnd, std::function<void(int index)> onDone)
{
    auto run = std::make_shared<BatchRun>();
    run->photos = photos;
    run->ended = QList<bool>(photos.size(), false);
    run->style = style;
    run->output = output;
    run->onEach = std::move(onEach);
    run->onEnd = std::move(onEnd);
    run->onDone = std::move(onDone);
    if (output.kind == BatchOutput::Kind::Stored && output.format.kind == OutputFormat::Kind::Pdf)
        run->pdf = std::make_unique<PdfSet>(systemPaperSize());
    const auto total = int(photos.size());
    const int count = std::clamp(workers, 1, std::max(total, 1));
    run->workersLeft = count;
    for (int worker = 0; worker < count; ++worker) {
        workPool().start([run, total] {
            for (int index; (index = run->next.fetch_add(1)) < total;) {
                std::optional<PhotoOutcome> outcome = stampOne(index, *run);
                run->markEnded(index);
                if (outcome && !run->stopped()) {
                    const QMutexLocker lock(&run->reporting);
                    if (run->onDone)
                        run->onDone(index);
                    if (run->pdf && outcome->ok())
                        run->inPdf.append(std::move(*outcome));
                    else
                        run->onEach(std::move(*outcome));
                }
                if (run->leavesOverbookedPool())
                    return;
            }
            if (run->workersLeft.fetch_sub(1) == 1) {
                if (run->pdf)
                    storePdf(*run);
                run->onEnd();
            }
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
