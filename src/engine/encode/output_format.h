// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// The file format a stamped photo is saved in. PNG keeps every pixel; JPEG and WebP are
// a fraction of the size for photos, at the quality given. PDF puts the whole set in one
// document, a page per photo, each page's picture a JPEG at that quality.
struct OutputFormat {
    enum class Kind { Png, Jpeg, WebP, Pdf };
    Kind kind = Kind::Png;
    int quality = 90; // 1..100, for JPEG, WebP and the pages of a PDF
    // The long edge of the result in pixels: the photo is scaled down to it before it is
    // stamped, and never enlarged. 0 keeps the photo's own size.
    int longEdge = 0;

    bool operator==(const OutputFormat &) const = default;
};

inline constexpr int kDefaultLossyQuality = 90;
// Long edges for results meant to be sent: sharp on any screen, and small enough to
// attach to a message (kEmailLongEdge).
inline constexpr int kLargeLongEdge = 2560;
inline constexpr int kEmailLongEdge = 1600;

// "png", "jpeg" (or "jpg"), "webp" and "pdf", in any case.
std::optional<OutputFormat::Kind> outputFormatKind(const QString &name);
// The extension a file of this format is named with, dot included; empty for PNG,
// whose results keep the source's extension.
QString outputFormatExtension(OutputFormat::Kind kind);
