// SPDX-License-Identifier: MIT
#pragma once

class QThreadPool;

// The pool all of the app's own pixel work runs on (one thread per core). Qt's global
// pool is left to Qt: its raster painter and its image conversions split large fills
// and conversions across that pool and wait for them on the GUI and render threads, so
// a batch of photos occupying it stopped the window from drawing until the batch ended.
QThreadPool &workPool();

// For a worker of workPool() about to wait on something that is not work (the user choosing
// a folder, say): while one of these lives, the worker's place in the pool goes to other
// work, so that a pool of one thread per core keeps every core busy while its workers
// wait. On any other thread it does nothing.
class AwayFromWorkPool {
public:
    AwayFromWorkPool();
    ~AwayFromWorkPool();
    AwayFromWorkPool(const AwayFromWorkPool &) = delete;
    AwayFromWorkPool &operator=(const AwayFromWorkPool &) = delete;

private:
    bool m_away = false;
};

// glibc keeps freed memory of multi-megabyte buffers in its arenas when their size was
// below the (self-raising) mmap threshold, so a batch of photos left the process holding
// more than a gigabyte after it ended. Large buffers are mapped and unmapped directly
// instead, and what the arenas still hold is returned when a job ends.
void configureAllocatorForLargeImages();
void returnFreedMemoryToTheSystem();
