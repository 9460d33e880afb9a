// SPDX-License-Identifier: MIT
#pragma once

#include "cli/stamp_options.h"

#include <functional>

// Stamps every file of `options` on a pool of `options.jobs` threads and writes each
// result into the output folder under a name no other file has; in PDF format, one
// document of them all, whose photos are reported once it is written. `report` receives one
// line per photo as it completes (failures always, successes unless quiet) and a
// summary unless quiet, in the language of `texts`; it is called from one thread at a time.
// Returns the exit status: 0 when every photo was written, 1 otherwise.
int runStamp(
    const StampOptions &options, const CommandLineTexts &texts, const std::function<void(const QString &)> &report);
