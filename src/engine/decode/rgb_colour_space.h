// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

// The colour space class an ICC profile's header declares (bytes 16 to 19: "RGB ",
// "GRAY", "CMYK", ...), or nothing for bytes too short to be a profile.
QByteArray iccColourSpaceClass(const QByteArray &profile);

// Gives a photo about to become RGB pixels (every result is RGB: the stamp is coloured) a
// colour space whose profile describes RGB, or none. Qt reads a grey profile as an RGB
// space with the grey curve but keeps the grey profile's bytes, which every writer would
// then attach to RGB pixels, where colour-managed viewers misread or refuse it. Grey
// pixels are converted through their profile to sRGB; colour pixels tagged with a
// profile of another class lose it, as viewers ignore such a profile anyway.
void fitColourSpaceToRgb(QImage &photo);
