// SPDX-License-Identifier: MIT
#include "engine/decode/rgb_colour_space.h"

#include <QColorSpace>

namespace {
// Reads the class field of an ICC profile and uses it to convert or untag photos whose profile is
// not RGB.
constexpr qsizetype kClassOffset = 16;
constexpr qsizetype kClassSize = 4;
const QByteArray kRgbClass = QByteArrayLiteral("RGB ");
} // namespace

QByteArray iccColourSpaceClass(const QByteArray &profile)
{
    return profile.size() < kClassOffset + kClassSize ? QByteArray() : profile.mid(kClassOffset, kClassSize);
}

void fitColourSpaceToRgb(QImage &photo)
{
    const QColorSpace space = photo.colorSpace();
    // A profile under 20 bytes gives an empty class, which counts as not RGB.
    if (!space.isValid() || iccColourSpaceClass(space.iccProfile()) == kRgbClass)
        return;
    if (photo.pixelFormat().colorModel() == QPixelFormat::Grayscale)
        photo.convertToColorSpace(QColorSpace::SRgb);
    else
        photo.setColorSpace(QColorSpace());
}
