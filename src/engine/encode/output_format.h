// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// The file format a stamped photo is saved in. PNG keeps every pixel; JPEG and WebP are
// a fraction of the size for photos, at the quality given.
struct OutputFormat {
    enum class Kind { Png, Jpeg, WebP };
    Kind kind = Kind::Png;
    int quality = 90; // 1..100, for JPEG and WebP

    bool operator==(const OutputFormat &) const = default;
};

inline constexpr int kDefaultLossyQuality = 90;

// "png", "jpeg" (or "jpg") and "webp", in any case.
std::optional<OutputFormat::Kind> outputFormatKind(const QString &name);
// The extension a file of this format is named with, dot included; empty for PNG,
// whose results keep the source's extension.
QString outputFormatExtension(OutputFormat::Kind kind);
