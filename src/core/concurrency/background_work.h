// SPDX-License-Identifier: MIT
#pragma once

// Pixel work (decoding, stamping, encoding) shares the machine with the window's GUI and
// render threads. On a 2-core machine two busy workers at the window's own priority let
// the scheduler starve it of whole frames, so a thread that does pixel work for the app
// runs at a lower priority; the window then takes the CPU whenever it needs a frame, and
// the workers keep everything else. Idempotent per thread; the command-line tool, which
// has no window, never calls it.
void lowerCurrentThreadForBackgroundWork();

// glibc keeps freed memory of multi-megabyte buffers in its arenas when their size was
// below the (self-raising) mmap threshold, so a batch of photos left the process holding
// more than a gigabyte after it ended. Large buffers are mapped and unmapped directly
// instead, and what the arenas still hold is returned when a job ends.
void configureAllocatorForLargeImages();
void returnFreedMemoryToTheSystem();
