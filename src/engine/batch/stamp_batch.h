// SPDX-License-Identifier: MIT
#pragma once

#include "engine/batch/save_destination.h"
#include "engine/encode/output_format.h"
#include "engine/encode/stamped_encoder.h"
#include "engine/io/bounded_file_reader.h"
#include "engine/stamp/watermark_renderer.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One photo of a batch: the name its result is named after, and how to get its bytes.
// `read` runs on a worker when the photo's turn comes, so that a batch of files read from
// disk never holds more of them than it stamps at once.
struct BatchPhoto {
    QString name;
    std::function<FileReadResult()> read;

    // A photo whose bytes are already in memory.
    static BatchPhoto fromBytes(const QString &name, const QByteArray &bytes);
};

// What becomes of each stamped photo.
struct BatchOutput {
    enum class Kind {
        Picture, // kept as pixels, fitted within `pictureBound` (for a preview)
        Delivered, // encoded in `format` and handed to `deliver`, one photo at a time in list order
        Stored, // encoded in `format` and written as a new file in `folder`; for a PDF, one
                // document of every photo that made it, written once the last has ended, on
                // the system's paper (systemPaperSize())
    };
    // Where stored files go, asked on a worker when one is about to be written (for a PDF,
    // once its last page is made and the destination, if any, is decided). Throws
    // WatermarkError when there is none to write into.
    using Folder = std::function<QString()>;
    // Takes one encoded result where it belongs, on a worker; answers where it went, and
    // throws when it could not be taken. Called only once the destination, if any, is
    // decided.
    using Deliver = std::function<QString(ReturnWrapper &&)>;

    Kind kind = Kind::Delivered;
    QSize pictureBound;
    OutputFormat format;
    Folder folder;
    Deliver deliver;
    // Asked before each photo is read and again before it is encoded: once it answers
    // true, the batch's results are no longer wanted, and the photos not yet done are
    // dropped unreported.
    std::function<bool()> stopped;
    // Where the user is still choosing to put the results, if anywhere: the photos are
    // stamped meanwhile, and delivered results (a stored PDF) wait for the choice, at most
    // one per worker, without holding a thread.
    std::shared_ptr<SaveDestination> destination;

    // What saving at `longEdge` (OutputFormat::longEdge) gives, fitted within `bound`.
    static BatchOutput pictures(const QSize &bound, int longEdge = 0)
    {
        return { Kind::Picture, bound, OutputFormat { .longEdge = longEdge }, {}, {}, {}, {} };
    }
    static BatchOutput deliveredTo(Deliver deliver, const OutputFormat &format, std::function<bool()> stopped = {})
    {
        return { Kind::Delivered, {}, format, {}, std::move(deliver), std::move(stopped), {} };
    }
    static BatchOutput storedIn(const QString &folder, const OutputFormat &format)
    {
        return storedIn([folder] { return folder; }, format);
    }
    static BatchOutput storedIn(Folder folder, const OutputFormat &format, std::function<bool()> stopped = {})
    {
        return { Kind::Stored, {}, format, std::move(folder), {}, std::move(stopped), {} };
    }
};

// How one photo of a batch ended. Exactly one of these holds: `error` is not empty (the
// photo could not be read, decoded, stamped, encoded, delivered or written, or the
// encoder gave no bytes), or the output's result is there: `picture`, or `storedPath`
// (where the file was written, or where `deliver` says it went). The photos of a PDF
// stored in a folder all have the document's path; they are reported once it is written
// (or fail with the reason it could not be), while their failures come as they happen.
struct PhotoOutcome {
    int index = 0; // in the batch's list
    QString error;
    QImage picture;
    QString storedPath;
    // The name the result was encoded under, once it was; also when storing it failed.
    QString resultName;

    bool ok() const { return error.isEmpty(); }
};

// Stamps every photo of the list with one style on the work pool (workPool()), `workers`
// photos at a time, each worker taking the next photo in list order; only what the output
// keeps of a photo outlives its turn, so a batch never holds more full rasters than it
// has workers, and no worker ever waits: results not yet due are held, no more of them
// than there are workers. Returns at once. `onEach` gets each photo's outcome as it ends, on
// a worker thread, one call at a time; `onEnd` runs once after the last, on the thread of
// the last `onEach` (on the calling thread for an empty list). A style that fails StampStyle::validate() fails every
// photo with its reason. `onDone`, when given, gets each reported photo's index as soon as the photo is done with, just
// before its outcome is handed on, on the same worker thread: also when the outcome comes later, for a photo whose page
// a stored PDF keeps until the document is written. Progress counted from it follows the work, whatever order outcomes
// reach.
void startStampBatch(const QList<BatchPhoto> &photos, const StampStyle &style, const BatchOutput &output, int workers,
    std::function<void(PhotoOutcome &&)> onEach, std::function<void()> onEnd,
    std::function<void(int index)> onDone = {});

// startStampBatch(), waiting for the end.
void runStampBatch(const QList<BatchPhoto> &photos, const StampStyle &style, const BatchOutput &output, int workers,
    const std::function<void(PhotoOutcome &&)> &onEach);

// One photo from its bytes to an encoded PNG: stampWatermark() then encodeStamped().
std::optional<ReturnWrapper> addWatermarkV2(const WatermarkParams &params);
