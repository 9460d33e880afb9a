// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

// Pictures for the screen, never larger than what the screen shows: full-size photos stay
// in their compressed bytes, and only the part or the size on display is decoded.

// The size the photo has once its EXIF orientation is applied, read from its header
// alone; invalid when the header does not tell it.
QSize uprightImageSize(const QByteArray &bytes);

// The image scaled down, keeping its proportions, until it fits inside `bound`; an image
// that already fits is returned as it is (never enlarged).
QImage fitWithin(const QImage &image, const QSize &bound);

// A part of the upright photo at one image pixel per pixel, clipped to the photo.
// Decodes through loadImage(), so its rules hold (orientation, damaged data refused):
// throws WatermarkError like it.
QImage decodeRegion(const QByteArray &bytes, const QRect &uprightRegion);

// The same part, decoded from the rows it needs only, for bytes that decodeRegion() or
// loadImage() already accepted: the loader's checks are not made again. Throws
// WatermarkError when the part cannot be decoded.
QImage decodeCheckedRegion(const QByteArray &bytes, const QRect &uprightRegion);

// The whole upright photo fitted inside `bound`. Throws WatermarkError like loadImage().
QImage decodeFitted(const QByteArray &bytes, const QSize &bound);
