// SPDX-License-Identifier: MIT
#pragma once

#include "core/models/file_wrapper.h"
#include "engine/batch/stamp_batch.h"
#include "engine/concurrency/background_work.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QtConcurrent>

#include <functional>

// Runs `work` on the app's work pool and hands its result to `done` on the GUI thread,
// unless `context` is gone by then.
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

// How many photos of one batch that hands its results on (a save, a mail) are stamped at
// once: results may wait for the user, each holding its worker, so a machine with many
// cores never holds all nine; the PNG writer's bands still use every idle core.
inline constexpr int kDeliveringWorkers = 4;

// Stamps the photos as one batch for the screen: `progress` gets the count of photos ended
// as they end, starting with 0, `each` (when given) each photo's outcome as it ends, and
// `done` every outcome in list order once all have ended; all on the GUI thread and only
// while `context` lives.
void runScreenBatch(QObject *context, const QList<FileWrapper> &images, const StampStyle &style,
    const BatchOutput &output, const std::function<void(int done, int total)> &progress,
    const std::function<void(const QList<PhotoOutcome> &)> &done,
    const std::function<void(const PhotoOutcome &)> &each = {});
