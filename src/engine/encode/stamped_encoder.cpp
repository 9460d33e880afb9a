// SPDX-License-Identifier: MIT
#include "engine/encode/stamped_encoder.h"

#include "engine/encode/jpeg_writer.h"
#include "engine/encode/png_writer.h"
#include "engine/encode/webp_writer.h"
#include "engine/memory/memory_budget.h"
#include "engine/watermark_error.h"
#include "engine/write/file_name_parts.h"

namespace {
// The PNG writer's file buffer, sized for rows that do not compress at all (up to 4.6
// bytes per pixel), with its rows in flight. The figure stays at the one from before the
// writer compressed in place, which also covers the JPEG and WebP writers, not measured
// separately.
constexpr qint64 kEncodingBytesPerPixel = 12;

QByteArray encode(const QImage &stamped, const OutputFormat &format)
{
    switch (format.kind) {
    case OutputFormat::Kind::Png:
        return encodePng(stamped);
    case OutputFormat::Kind::Jpeg:
    case OutputFormat::Kind::Pdf:
        return encodeJpeg(stamped, format.quality);
    case OutputFormat::Kind::WebP:
        return encodeWebp(stamped, format.quality);
    }
    return {};
}
} // namespace

QString outputName(const QString &sourceName, const QDateTime &localTime, const QString &extension)
{
    return splitFileName(sourceName).stem + QLatin1Char('_') + localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + extension;
}

QString outputName(const QString &sourceName, const QDateTime &localTime)
{
    return outputName(sourceName, localTime, splitFileName(sourceName).extension);
}

std::optional<ReturnWrapper> encodeStamped(const QImage &stamped, const QString &sourceName, const OutputFormat &format)
{
    const MemoryReservation reservation
        = MemoryBudget::global().reserve(qint64(stamped.width()) * stamped.height() * kEncodingBytesPerPixel,
            QStringLiteral("Encoding %1 x %2 pixels").arg(stamped.width()).arg(stamped.height()));
    QByteArray bytes = encode(stamped, format);
    if (bytes.isEmpty() && !canAllocate(reservation.bytes()))
        throw WatermarkError(notEnoughMemoryMessage(reservation.bytes()));
    if (bytes.isEmpty())
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    return ReturnWrapper { std::move(bytes),
        format.kind == OutputFormat::Kind::Png ? outputName(sourceName, now)
                                               : outputName(sourceName, now, outputFormatExtension(format.kind)),
        stamped.size() };
}
