// SPDX-License-Identifier: MIT
#pragma once

#include "engine/watermark_error.h"

#include <stop_token>

// Decoding and stamping run on worker threads for photos the user may remove, or in an
// app being closed, long before they end. They look at this thread's stop token between
// bands of work (rows of the stamp, reads of the decoder's input, progressive scans) and
// end early, throwing WorkCancelled, once it is requested.

// Thrown by work that was asked to stop; the photo is not damaged.
class WorkCancelled : public WatermarkError {
public:
    WorkCancelled()
        : WatermarkError(QStringLiteral("Cancelled"))
    {
    }
    void raise() const override { throw *this; }
    WorkCancelled *clone() const override { return new WorkCancelled(*this); }
};

// While it lives, the work on this thread stops once `token` is requested.
class CancellationScope {
public:
    explicit CancellationScope(std::stop_token token);
    ~CancellationScope();
    CancellationScope(const CancellationScope &) = delete;
    CancellationScope &operator=(const CancellationScope &) = delete;

private:
    std::stop_token m_previous;
};

// Whether this thread's scope's token, or all work, was asked to stop.
bool workCancelled();
// Throws WorkCancelled when workCancelled().
void throwIfCancelled();

// Stops every decode and stamp, current and future, in every thread: the app is closing.
void cancelAllWork();
