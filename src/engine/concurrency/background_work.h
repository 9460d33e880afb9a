// SPDX-License-Identifier: MIT
#pragma once

class QThreadPool;

// The pool all of the app's own pixel work runs on (one thread per core). Qt's global
// pool is left to Qt: its raster painter and its image conversions split large fills
// and conversions across that pool and wait for them on the GUI and render threads, so
// a batch of photos occupying it stopped the window from drawing until the batch ended.
QThreadPool &workPool();

// glibc keeps freed memory of multi-megabyte buffers in its arenas when their size was
// below the (self-raising) mmap threshold, so a batch of photos left the process holding
// more than a gigabyte after it ended. Large buffers are mapped and unmapped directly
// instead, and what the arenas still hold is returned when a job ends.
void configureAllocatorForLargeImages();
void returnFreedMemoryToTheSystem();
