// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What is missing from a file whose decoder would not say so, found from its structure
// before anything is decoded: BMP rows or run-length data short of what the header
// declares, GIF blocks without their terminator or trailer (or a first frame whose codes
// cover fewer pixels than it has), TIFF strips or tiles missing or outside the file, PNG
// data that ends before its end chunk, JPEG data without an end-of-image marker after its
// first scan. `format` is the reader's name for it ("bmp", "jpeg", ...); formats and
// layouts it does not know are left to their decoders (std::nullopt).
std::optional<QString> structuralDamage(const QByteArray &format, const QByteArray &bytes);
