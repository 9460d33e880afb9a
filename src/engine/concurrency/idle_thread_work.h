// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Runs work(0) .. work(count - 1), each exactly once, on the calling thread and on those
// threads of the work pool (workPool()) that are idle right now, and returns when all have
// finished. The caller never waits for a task that has not started: it takes every item
// no helper has claimed, so calling this from a pool task is safe even when every other
// pool thread is busy stamping and waiting in the same way. A batch that already fills
// the pool therefore gets no extra threads, and a single photo gets all the idle ones.
// The first exception thrown by an item is rethrown here, after the others have ended.
void runOnIdleThreads(int count, const std::function<void(int)> &work);
