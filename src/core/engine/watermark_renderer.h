// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine/output_format.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

// What to stamp and how. Lengths are pixels of the source photo; the font size is used
// as given, never scaled by the screen's density.
struct WatermarkParams {
    QByteArray bytes; // the source file's content
    QString name; // the source file's name, without directories
    QString text;
    quint32 color = 0; // ARGB; the alpha byte is ignored, `opacity` decides it
    double opacity = 1.0; // 0.0 .. 1.0
    std::optional<QString> font; // family; the default font when absent
    std::optional<double> fontSize; // initialFontSize() when absent
    std::optional<double> textGap; // between copies in a row; initialGap() when absent
    std::optional<double> rowGap; // between rows; initialGap() when absent
};

// One stamped photo: its encoded bytes and the name to save them under.
struct ReturnWrapper {
    QByteArray bytes;
    QString name;
};

// The largest font size and gap accepted, in pixels. Larger values are not a watermark on
// any photo the decoder accepts (kMaxImagePixels), and glyphs that size take the text
// layout seconds and gigabytes.
inline constexpr double kMaxFontSize = 10'000.0;
inline constexpr double kMaxGap = 100'000.0;

// The most copies of the text one photo is stamped with. A 200-megapixel photo at the
// default size takes about 10,000; a million means text a few pixels across, which is
// no longer legible, and drawing that many takes tens of seconds.
inline constexpr qint64 kMaxStampedCopies = 1'000'000;

// Default font size and gaps: larger on phones, whose photos are viewed zoomed out.
double initialFontSize();
double initialGap();

// Stamps the text over the photo as rows of repeated copies running parallel to its
// diagonal (top-left to bottom-right), at the photo's full, upright size. The preview
// shows these pixels; saving encodes them with encodeStamped().
//
// Throws WatermarkError
// (watermark_error.h, a QException and so a std::exception) when the bytes are not a
// decodable photo (see loadImage), when the opacity is outside 0..1, the font size is
// not positive or above kMaxFontSize, a gap is negative or above kMaxGap, when a copy plus its gap or a row
// plus its gap is narrower than one pixel, or when the copies that would reach the photo
// number more than kMaxStampedCopies (kMaxCopiesPerRow in one row). Decoding and stamping wait for their memory
// from MemoryBudget::global() (see loadImageForWork).
//
// Pure and thread-safe: call it from any worker thread, several at once. It needs a
// QGuiApplication to exist, for the fonts.
QImage stampWatermark(const WatermarkParams &params);

// Encodes stamped pixels, named at the current local time: PNG (the default) by
// outputName(), which keeps the source's extension; JPEG and WebP as the source's stem,
// the time and ".jpg" or ".webp". Every format carries the colour space and no other
// metadata. The encoder's memory is reserved from MemoryBudget::global() (throws
// WatermarkError when it could never fit). Returns nothing when the encoder yields no
// bytes. Thread-safe.
std::optional<ReturnWrapper> encodeStamped(
    const QImage &stamped, const QString &sourceName, const OutputFormat &format = {});

// stampWatermark() then encodeStamped(): one photo from source bytes to a saved result.
std::optional<ReturnWrapper> addWatermarkV2(const WatermarkParams &params);

// "passport.jpg" at 2026-12-15 10:00:00 gives "passport_2026-12-15_10-00-00.jpg": the
// source's extension is kept although the bytes are PNG.
QString outputName(const QString &sourceName, const QDateTime &localTime);
// The same with another extension (dot included) in place of the source's.
QString outputName(const QString &sourceName, const QDateTime &localTime, const QString &extension);
