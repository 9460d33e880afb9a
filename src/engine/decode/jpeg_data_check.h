// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Real photos use at most a few dozen progressive scans (libjpeg's own scripts use 10,
// scan optimisers rarely pass 20); every scan revisits every block of the picture, so a
// file repeating a scan thousands of times costs minutes while staying small.
inline constexpr int kMaxJpegScans = 100;

// What one pass of libjpeg over a JPEG's data found, and the picture it decoded on the way.
struct CheckedJpeg {
    // What is wrong with the data, if anything: data ending before the picture does
    // (whatever marker follows), corrupt or resynchronised entropy data, progressive
    // refinements that never arrive, or more than kMaxJpegScans scans. The answer comes
    // from libjpeg's own state and warning codes, so it holds whatever logging is
    // configured.
    std::optional<QString> damage;
    // The picture, for whole data of a colour picture (three components) when a size was
    // asked for; null otherwise.
    QImage image;
};

// Runs libjpeg over the whole entropy-coded data of a JPEG and says what is wrong with it.
// With `eighths` of 1 to 8, a colour picture is decoded in that same pass, at that many
// eighths of its stored size (not turned upright), into Format_RGB32 memory from
// `allocate` (given the size), with the very pixels and colour space Qt's reader gives at
// its default quality: the same library, its accurate integer transform and smooth chroma
// upsampling, and the ICC profile's chunks in file order. Any other picture, or an
// `eighths` of 0, is only checked, at an eighth of its size: the cheapest pass that still
// reads every scan. Throws WorkCancelled when the work is cancelled
// (work_cancellation.h) while the pass runs.
CheckedJpeg checkJpegData(
    const QByteArray &bytes, int eighths = 0, const std::function<QImage(const QSize &)> &allocate = {});
