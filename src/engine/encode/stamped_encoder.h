// SPDX-License-Identifier: MIT
#pragma once

#include "engine/encode/output_format.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// One stamped photo: its encoded bytes and the name to save them under.
struct ReturnWrapper {
    QByteArray bytes;
    QString name;
    QSize pixels; // the stamped picture's size
};

// Encodes stamped pixels, named at the current local time: PNG (the default) by
// outputName(), which keeps the source's extension; JPEG and WebP as the source's stem,
// the time and ".jpg" or ".webp". A page of a PDF is encoded as a JPEG and named as the
// document it starts would be, the stem, the time and ".pdf" (pdf_set.h puts the pages
// together). Every format carries the colour space and no other metadata. The encoder's memory is reserved from
// MemoryBudget::global() (throws WatermarkError when it could never fit). Returns nothing when the encoder yields no
// bytes. Thread-safe.
std::optional<ReturnWrapper> encodeStamped(
    const QImage &stamped, const QString &sourceName, const OutputFormat &format = {});

// "passport.jpg" at 2026-12-15 10:00:00 gives "passport_2026-12-15_10-00-00.jpg": the
// source's extension is kept although the bytes are PNG.
QString outputName(const QString &sourceName, const QDateTime &localTime);
// The same with another extension (dot included) in place of the source's.
QString outputName(const QString &sourceName, const QDateTime &localTime, const QString &extension);
