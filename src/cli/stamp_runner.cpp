// SPDX-License-Identifier: MIT
#include "cli/stamp_runner.h"

#include "core/concurrency/background_work.h"
#include "core/engine/new_file_writer.h"
#include "core/engine/watermark_renderer.h"
#include "core/io/bounded_file_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {
// Where one photo went, or why it did not.
NewFileResult stampFile(const StampOptions &options, const QString &path)
{
    FileReadResult read = readPhotoFile(path);
    if (!read.ok())
        return { {}, read.error };
    WatermarkParams params;
    params.bytes = std::move(read.bytes);
    params.name = QFileInfo(path).fileName();
    params.text = options.text;
    params.color = options.color;
    params.opacity = options.opacity;
    params.font = options.font;
    params.fontSize = options.fontSize;
    params.textGap = options.textGap;
    params.rowGap = options.rowGap;
    try {
        const std::optional<ReturnWrapper> result = encodeStamped(stampWatermark(params), params.name, options.format);
        if (!result)
            return { {}, QStringLiteral("the encoder produced no data") };
        return writeNewFile(options.outDir, result->name, result->bytes);
    } catch (const std::exception &error) {
        return { {}, QString::fromUtf8(error.what()) };
    }
}
} // namespace

int runStamp(const StampOptions &options, const std::function<void(const QString &)> &report)
{
    if (!QDir().mkpath(options.outDir)) {
        report(QStringLiteral("Cannot create the output folder %1").arg(options.outDir));
        return 1;
    }

    QMutex mutex;
    int completed = 0;
    int failed = 0;
    const auto total = int(options.files.size());
    // `jobs` workers on the work pool, each taking the next photo: the PNG writer's bands
    // run on the same pool's idle threads, so a batch that keeps every core busy gets no
    // extra threads while a single photo gets all the cores.
    QThreadPool *pool = &workPool();
    pool->setMaxThreadCount(std::max(pool->maxThreadCount(), options.jobs));
    std::atomic<int> next { 0 };
    const int workers = std::min(options.jobs, total);
    QSemaphore finished;
    for (int worker = 0; worker < workers; ++worker) {
        pool->start([&] {
            for (int index; (index = next.fetch_add(1)) < total;) {
                const QString &path = options.files.at(index);
                const NewFileResult result = stampFile(options, path);
                // Progress lines come in the order photos finish, numbered as they do.
                QMutexLocker lock(&mutex);
                ++completed;
                if (!result.ok()) {
                    ++failed;
                    report(QStringLiteral("[%1/%2] %3: failed: %4").arg(completed).arg(total).arg(path, result.error));
                } else if (!options.quiet) {
                    report(QStringLiteral("[%1/%2] %3 -> %4").arg(completed).arg(total).arg(path, result.path));
                }
            }
            finished.release();
        });
    }
    finished.acquire(workers);

    if (!options.quiet) {
        report(failed == 0
                ? QStringLiteral("Stamped %1 of %1 photo(s).").arg(total)
                : QStringLiteral("Stamped %1 of %2 photo(s); %3 failed.").arg(total - failed).arg(total).arg(failed));
    }
    return failed == 0 ? 0 : 1;
}
