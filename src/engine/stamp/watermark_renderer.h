// SPDX-License-Identifier: MIT
#pragma once

#include "engine/stamp/stamp_style.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

// One photo and the style to stamp it with.
struct WatermarkParams : StampStyle {
    QByteArray bytes; // the source file's content
    QString name; // the source file's name, without directories
    // The long edge of the stamped result in pixels (OutputFormat::longEdge); 0 keeps the
    // photo's own size.
    int longEdge = 0;
};

// The most copies of the text one photo is stamped with. A 200-megapixel photo at the
// default size takes about 10,000; a million means text a few pixels across, which is
// no longer legible, and drawing that many takes tens of seconds.
inline constexpr qint64 kMaxStampedCopies = 1'000'000;

// Stamps the text over the photo as rows of repeated copies running parallel to its
// diagonal (top-left to bottom-right), at the photo's full, upright size. The preview
// shows these pixels; saving encodes them with encodeStamped().
//
// With a `longEdge` in the params, a photo larger than that is first scaled down to it
// (sizeForLongEdge(), image_loader.h) and stamped as a photo of that size would be: the
// text keeps its size in pixels, and stays as legible as on any photo of that size.
//
// Throws WatermarkError (watermark_error.h, a QException and so a std::exception) when the
// style fails StampStyle::validate(), when the bytes are not a decodable photo (see
// loadImage), when a copy plus its gap or a row plus its gap is narrower than one pixel,
// or when the copies that would reach the photo number more than kMaxStampedCopies
// (kMaxCopiesPerRow in one row). Decoding and stamping wait for their memory from
// MemoryBudget::global() (see loadImageForWork).
//
// With a valid `fitBound`, a photo larger than it is decoded at the size fitWithin() gives
// it (display_image.h) and stamped with the result's rows (at the full or long-edge size)
// drawn at that scale: the result, scaled down, for a fraction of the cost (a preview).
//
// Pure and thread-safe: call it from any worker thread, several at once. It needs a
// QGuiApplication to exist, for the fonts.
QImage stampWatermark(const WatermarkParams &params, const QSize &fitBound = {});

// The part `region` of the result stampWatermark(params) gives, at full size: the very
// pixels saving writes there, for a look at the details without stamping the whole photo.
// `region` is in the result's coordinates (the photo's upright size, or sizeForLongEdge()
// of it with a `longEdge`) and is clipped to it. At the photo's own size only the rows of
// the photo the part needs are decoded, and the memory held is the part's; with a smaller
// long edge the photo is decoded at that size first, as for the whole result.
//
// For bytes that stampWatermark() already accepted (a preview's photos): the checks of the
// loader for damaged data are not made again on the photo's own size. Throws WatermarkError
// like stampWatermark(), when the style fails, when the whole result would be refused for
// its copies, and when no part of the result lies in `region`.
QImage stampWatermarkRegion(const WatermarkParams &params, const QRect &region);
