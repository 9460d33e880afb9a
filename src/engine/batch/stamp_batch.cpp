// SPDX-License-Identifier: MIT
#include "engine/batch/stamp_batch.h"

#include "engine/batch/pdf_set.h"
#include "engine/concurrency/background_work.h"
#include "engine/decode/display_image.h"
#include "engine/watermark_error.h"
#include "engine/write/new_file_writer.h"

#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <variant>

namespace {
// One photo made and encoded, waiting for its turn to be handed over, or for the user to
// say where results go.
struct Held {
    ReturnWrapper result;
    PhotoOutcome outcome;
};

// Shared by the workers of one batch. No worker ever waits, neither for the user nor for
// another photo: a result that cannot be handed over yet is held, and once as many are held
// as the batch has workers, the workers leave the pool; the photo whose turn it is, or the
// user's choice, brings them back. So the batch never holds a pool thread it does not use,
// and no wait of its own can depend on a thread the pool has not started.
struct BatchRun {
    QList<BatchPhoto> photos;
    StampStyle style;
    BatchOutput output;
    std::function<void(PhotoOutcome &&)> onEach;
    std::function<void()> onEnd;
    std::function<void(int)> onDone;
    int workers = 1;
    QMutex reporting;
    // A PDF stored in a folder: its pages, and the photos whose page it holds, reported
    // once it is written.
    std::unique_ptr<PdfSet> pdf;
    QList<PhotoOutcome> inPdf;

    // Under `lock`: which photos were taken, are held or have ended.
    QMutex lock;
    int next = 0; // the first photo no worker has taken
    int running = 0; // workers in the pool now
    QMap<int, Held> held;
    QList<bool> ended;
    int turn = 0; // the first photo that has not ended
    int endedCount = 0;
    bool handingOver = false; // one worker hands results over, in list order
    bool finished = false; // the end was reported, or is being

    int total() const { return int(photos.size()); }
    bool stopped() const { return output.stopped && output.stopped(); }
    // Results go where the user says: until then they are held.
    bool destinationDecided() const { return !output.destination || output.destination->decided(); }
    // Handed over in list order: a result for the user's destination, a page for the PDF.
    bool handsOver() const { return output.kind == BatchOutput::Kind::Delivered || pdf; }
    bool mayHandOver() const { return pdf || destinationDecided(); }
};

void runWorker(const std::shared_ptr<BatchRun> &run);

// Starts as many workers as the photos left need, up to the batch's count, unless as many
// results are held as there are workers: the turn's photo, or the user's choice, starts
// them again. Under run.lock.
void startWorkers(const std::shared_ptr<BatchRun> &run)
{
    const int left = run->total() - run->next;
    const int room = run->workers - int(run->held.size());
    const int wanted = std::min({ run->workers, left, room }) - run->running;
    for (int worker = 0; worker < wanted; ++worker) {
        ++run->running;
        workPool().start([run] { runWorker(run); });
    }
}

// The batch no longer wants a photo's result.
struct Dropped { };

// The photo's outcome, under way to the batch's caller.
void report(BatchRun &run, PhotoOutcome &&outcome)
{
    if (run.stopped())
        return;
    const QMutexLocker lock(&run.reporting);
    if (run.onDone)
        run.onDone(outcome.index);
    if (run.pdf && outcome.ok())
        run.inPdf.append(std::move(outcome));
    else
        run.onEach(std::move(outcome));
}

// What the output keeps of one stamped photo, into `outcome`; a result to be handed over in
// list order comes back instead. Throws when it fails.
std::optional<ReturnWrapper> finish(QImage &&stamped, const QString &name, BatchRun &run, PhotoOutcome &outcome)
{
    const BatchOutput &output = run.output;
    if (output.kind == BatchOutput::Kind::Picture) {
        outcome.picture = fitWithin(stamped, output.pictureBound);
        return std::nullopt;
    }
    if (run.stopped())
        throw Dropped {};
    std::optional<ReturnWrapper> encoded = encodeStamped(stamped, name, output.format);
    stamped = QImage(); // the raster is no longer needed while the file is written
    if (!encoded)
        throw WatermarkError(QStringLiteral("the encoder produced no data"));
    outcome.resultName = encoded->name;
    if (run.handsOver())
        return encoded;
    const NewFileResult written = writeNewFile(output.folder(), encoded->name, encoded->bytes);
    if (!written.ok())
        throw WatermarkError(written.error);
    outcome.storedPath = written.path;
    return std::nullopt;
}

// A photo's error, unless the batch stopped wanting it: a delivery given up because the
// batch stopped is no failure of the photo's.
std::optional<PhotoOutcome> failed(BatchRun &run, PhotoOutcome &&outcome, const std::exception &error)
{
    if (run.stopped())
        return std::nullopt;
    outcome.error = QString::fromUtf8(error.what());
    outcome.storedPath.clear();
    return std::move(outcome);
}

// One photo, as far as it goes without waiting: its outcome, a result to hand over (held),
// or nothing when the batch stopped wanting it.
std::variant<std::monostate, PhotoOutcome, Held> stampOne(int index, BatchRun &run)
{
    const BatchPhoto &photo = run.photos.at(index);
    PhotoOutcome outcome;
    outcome.index = index;
    try {
        if (run.stopped())
            return {};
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
        if (std::optional<ReturnWrapper> result = finish(stampWatermark(params, fitBound), photo.name, run, outcome))
            return Held { std::move(*result), std::move(outcome) };
    } catch (const Dropped &) {
        return {};
    } catch (const std::exception &error) {
        if (std::optional<PhotoOutcome> failure = failed(run, std::move(outcome), error))
            return std::move(*failure);
        return {};
    }
    return outcome;
}

// Hands one held result over: to the PDF, or to the destination the user chose.
std::optional<PhotoOutcome> handOver(BatchRun &run, Held &&held)
{
    PhotoOutcome outcome = std::move(held.outcome);
    if (run.stopped())
        return std::nullopt;
    try {
        outcome.storedPath
            = run.pdf ? run.pdf->add(std::move(held.result)) : run.output.deliver(std::move(held.result));
    } catch (const std::exception &error) {
        return failed(run, std::move(outcome), error);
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

// Once every photo has ended: the document is stored (when the user has said where) and
// the end reported, once. Under run.lock, which it releases.
void endOnceAllEnded(const std::shared_ptr<BatchRun> &run, QMutexLocker<QMutex> &lock)
{
    if (run->finished || run->endedCount < run->total() || run->running > 0 || run->handingOver)
        return;
    if (run->pdf && !run->stopped() && !run->destinationDecided())
        return; // the user's choice ends it
    run->finished = true;
    lock.unlock();
    if (run->pdf)
        storePdf(*run);
    run->onEnd();
}

// Marks one photo ended and moves the turn past every photo that has. Under run.lock.
void markEnded(BatchRun &run, int index)
{
    run.ended[index] = true;
    ++run.endedCount;
    while (run.turn < run.total() && run.ended[run.turn])
        ++run.turn;
}

// Hands the held results over in list order, as far as their turn has come and the user
// has said where, one worker at a time; then starts the workers that left for lack of
// room, or ends the batch. Under run.lock, which it releases.
void handOverWhatIsDue(const std::shared_ptr<BatchRun> &run, QMutexLocker<QMutex> &lock)
{
    if (!run->handingOver) {
        run->handingOver = true;
        while (run->held.contains(run->turn) && (run->stopped() || run->mayHandOver())) {
            const int index = run->turn;
            Held held = run->held.take(index);
            lock.unlock();
            std::optional<PhotoOutcome> outcome = handOver(*run, std::move(held));
            if (outcome)
                report(*run, std::move(*outcome));
            lock.relock();
            markEnded(*run, index);
        }
        run->handingOver = false;
    }
    // A stopped batch drops what it holds, wherever its turn is.
    if (run->stopped()) {
        for (auto held = run->held.begin(); held != run->held.end(); held = run->held.erase(held))
            markEnded(*run, held.key());
    }
    startWorkers(run);
    endOnceAllEnded(run, lock);
}

void runWorker(const std::shared_ptr<BatchRun> &run)
{
    QMutexLocker lock(&run->lock);
    while (run->next < run->total() && int(run->held.size()) < run->workers) {
        const int index = run->next++;
        lock.unlock();
        auto made = stampOne(index, *run);
        if (auto *outcome = std::get_if<PhotoOutcome>(&made))
            report(*run, std::move(*outcome));
        lock.relock();
        if (auto *held = std::get_if<Held>(&made))
            run->held[index] = std::move(*held);
        else
            markEnded(*run, index);
        // The last holder of the turn hands over, so that no result waits for a worker.
        handOverWhatIsDue(run, lock);
    }
    --run->running;
    handOverWhatIsDue(run, lock);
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
    run->workers = std::clamp(workers, 1, std::max(int(photos.size()), 1));
    if (output.kind == BatchOutput::Kind::Stored && output.format.kind == OutputFormat::Kind::Pdf)
        run->pdf = std::make_unique<PdfSet>(systemPaperSize());
    if (output.destination) {
        // The user's answer brings back what waited for it, on the pool: results are
        // written there, never on the thread that answered. Until then the destination
        // keeps the batch, whose workers may all have left.
        output.destination->whenDecided([run] {
            workPool().start([run] {
                QMutexLocker lock(&run->lock);
                handOverWhatIsDue(run, lock);
            });
        });
    }
    QMutexLocker lock(&run->lock);
    handOverWhatIsDue(run, lock);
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
