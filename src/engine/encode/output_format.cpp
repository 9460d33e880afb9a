// SPDX-License-Identifier: MIT
#include "engine/encode/output_format.h"

// Turns format names into kinds and kinds into file extensions. Names are lowercased before
// comparing, so "JPG" and "jpeg" both give Jpeg; an empty or unknown name gives std::nullopt.
std::optional<OutputFormat::Kind> outputFormatKind(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("png"))
        return OutputFormat::Kind::Png;
    if (lower == QLatin1String("jpeg") || lower == QLatin1String("jpg"))
        return OutputFormat::Kind::Jpeg;
    if (lower == QLatin1String("webp"))
        return OutputFormat::Kind::WebP;
    if (lower == QLatin1String("pdf"))
        return OutputFormat::Kind::Pdf;
    return std::nullopt;
}

QString outputFormatExtension(OutputFormat::Kind kind)
{
    switch (kind) {
    case OutputFormat::Kind::Jpeg:
        return QStringLiteral(".jpg");
    case OutputFormat::Kind::WebP:
        return QStringLiteral(".webp");
    case OutputFormat::Kind::Pdf:
        return QStringLiteral(".pdf");
    // With no default label, compilers can warn when a new Kind lacks a case.
    case OutputFormat::Kind::Png:
        break;
    }
    return {};
}
