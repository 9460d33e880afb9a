// SPDX-License-Identifier: MIT
#include "ui/home/screen_batch.h"

#include <QMetaObject>
#include <QPointer>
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
    if (each) {
        QObject::connect(watcher, &QFutureWatcher<PhotoOutcome>::resultReadyAt, context,
            [watcher, each](int index) { each(watcher->resultAt(index)); });
    }
    QObject::connect(watcher, &QFutureWatcher<PhotoOutcome>::finished, context, [watcher, done] {
        done(watcher->future().results());
        watcher->deleteLater();
    });
    watcher->setFuture(promise->future());
    promise->start();
    // Every photo at once for pictures and a document's pages (kept small until it is
    // written): the pool runs as many as it has cores, in list order.
    const int workers = output.kind == BatchOutput::Kind::Delivered ? std::min(total, kDeliveringWorkers) : total;
    startStampBatch(
        photos, style, output, workers,
        [promise](PhotoOutcome &&outcome) {
            const int index = outcome.index;
            promise->addResult(std::move(outcome), index);
        },
        [promise] { promise->finish(); },
        // Photos are counted as they are done with, on the GUI thread, through an object of
        // their own that the workers keep alive, and only while the context lives: outcomes
        // reach the watcher in list order, and a document's only once it is written.
        [relay = std::shared_ptr<QObject>(new QObject, [](QObject *object) { object->deleteLater(); }),
            context = QPointer<QObject>(context), progress, total, counted = std::make_shared<int>(0)](int) {
            QMetaObject::invokeMethod(
                relay.get(),
                [context, progress, total, counted] {
                    if (context)
                        progress(++*counted, total);
                },
                Qt::QueuedConnection);
        });
}
