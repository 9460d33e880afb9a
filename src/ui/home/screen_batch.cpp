// SPDX-License-Identifier: MIT
#include "ui/home/screen_batch.h"

#include <QPromise>

#include <algorithm>
#include <memory>

void runScreenBatch(QObject *context, const QList<FileWrapper> &images, const StampStyle &style,
    const BatchOutput &output, const std::function<void(int done, int total)> &progress,
    const std::function<void(const QList<PhotoOutcome> &)> &done, const std::function<void(const PhotoOutcome &)> &each)
{
    const auto total = int(images.size());
    progress(0, total);
    if (total == 0) {
        done({});
        return;
    }
    QList<BatchPhoto> photos;
    for (const FileWrapper &image : images)
        photos << BatchPhoto::fromBytes(image.name, image.bytes);
    // The promise carries each outcome to the GUI thread, and the watcher, owned by the
    // context, drops what is still on its way if the context goes first.
    auto promise = std::make_shared<QPromise<PhotoOutcome>>();
    auto *watcher = new QFutureWatcher<PhotoOutcome>(context);
    // Counted one by one: the watcher may hand over several results at a time.
    QObject::connect(watcher, &QFutureWatcher<PhotoOutcome>::resultReadyAt, context,
        [watcher, progress, each, total, ended = 0](int index) mutable {
            if (each)
                each(watcher->resultAt(index));
            progress(++ended, total);
        });
    QObject::connect(watcher, &QFutureWatcher<PhotoOutcome>::finished, context, [watcher, done] {
        done(watcher->future().results());
        watcher->deleteLater();
    });
    watcher->setFuture(promise->future());
    promise->start();
    // Every photo at once for pictures: the pool runs as many as it has cores, in list order.
    const int workers = output.kind == BatchOutput::Kind::Delivered ? std::min(total, kDeliveringWorkers) : total;
    startStampBatch(
        photos, style, output, workers,
        [promise](PhotoOutcome &&outcome) {
            const int index = outcome.index;
            promise->addResult(std::move(outcome), index);
        },
        [promise] { promise->finish(); });
}
