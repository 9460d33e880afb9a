// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Real photos use at most a few dozen progressive scans (libjpeg's own scripts use 10,
// scan optimisers rarely pass 20); every scan revisits every block of the picture, so a
// file repeating a scan thousands of times costs minutes while staying small.
inline constexpr int kMaxJpegScans = 100;

// Runs libjpeg over the whole entropy-coded data of a JPEG at an eighth of its size, the
// cheapest pass that still reads every scan, and says what is wrong with it, if anything:
// data ending before the picture does (whatever marker follows), corrupt or resynchronised
// entropy data, progressive refinements that never arrive, or more than kMaxJpegScans
// scans. The answer comes from libjpeg's own state and warning codes, so it holds whatever
// logging is configured. Returns std::nullopt for a whole picture. Throws WorkCancelled
// when the work is cancelled (work_cancellation.h) while the pass runs.
std::optional<QString> jpegDataDamage(const QByteArray &bytes);
