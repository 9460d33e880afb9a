// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_renderer.h"

#include "base/logger/logger.h"
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/image_loader.h"
#include "engine/stamp/watermark_line.h"
#include "engine/watermark_error.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {
// Memory per pixel beyond the decoded photo: the canvas it is converted into.
constexpr int kStampingBytesPerPixel = 4;

// The font size is given in pixels; the canvas gets a fixed density so that the size in
// points converts to exactly those pixels, whatever density the photo's file declared.
constexpr int kCanvasDotsPerMeter = 3780; // 96 dpi

// The photo's pixels in a format QPainter blends into directly, keeping transparency
// when the photo has it and colour even when the photo is grey.
QImage canvasFrom(QImage image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    image.setDotsPerMeterX(kCanvasDotsPerMeter);
    image.setDotsPerMeterY(kCanvasDotsPerMeter);
    return image;
}

// The photo's corners in the frame the rows are laid out in: centred on the photo and
// turned by `angle` (radians) like the painter.
std::array<QPointF, 4> photoInRowFrame(int width, int height, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    std::array<QPointF, 4> corners;
    const std::array<QPointF, 4> signs { QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1) };
    for (size_t i = 0; i < corners.size(); ++i) {
        const double x = signs[i].x() * width / 2.0;
        const double y = signs[i].y() * height / 2.0;
        corners[i] = QPointF(x * c + y * s, -x * s + y * c);
    }
    return corners;
}

// Where along a row the photo lies between heights `top` and `bottom` of the rows'
// frame: the horizontal extent of the (convex) photo within that band, if it reaches it.
std::optional<std::pair<double, double>> photoAcross(const std::array<QPointF, 4> &photo, double top, double bottom)
{
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    const auto take = [&](double x) {
        left = std::min(left, x);
        right = std::max(right, x);
    };
    for (size_t i = 0; i < photo.size(); ++i) {
        const QPointF a = photo[i];
        const QPointF b = photo[(i + 1) % photo.size()];
        if (a.y() >= top && a.y() <= bottom)
            take(a.x());
        for (double y : { top, bottom }) {
            if ((a.y() - y) * (b.y() - y) < 0)
                take(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()));
        }
    }
    if (left > right)
        return std::nullopt;
    return std::pair(left, right);
}

QColor textColor(quint32 argb, double opacity)
{
    QColor color = QColor::fromRgb(QRgb(argb));
    // std::round rounds halves away from zero: 0.5 gives 128.
    color.setAlpha(int(std::round(255.0 * opacity)));
    return color;
}
} // namespace

QImage stampWatermark(const WatermarkParams &params, const QSize &fitBound)
{
    if (const auto problem = params.validate())
        throw WatermarkError(problem->message);
    const double fontSize = params.fontSizeOrDefault();
    const double textGap = params.textGapOrDefault();
    const double rowGap = params.rowGapOrDefault();

    // Held until the stamped canvas is returned: the decoded photo and its canvas are the
    // peak of one call.
    LoadedImage loaded = loadImageForWork(params.bytes, kStampingBytesPerPixel, fitBound, params.longEdge);
    QImage canvas = canvasFrom(std::move(loaded.image));
    // A conversion that cannot allocate leaves a null image, and every figure after it
    // would be wrong.
    if (canvas.isNull())
        throw WatermarkError(notEnoughMemoryMessage(loaded.reservation.bytes()));
    // Layout, the rows' list and Qt's glyph caches allocate too.
    try {
        // The rows are laid out on the result's size, whatever size it was decoded at.
        const int width = loaded.outputSize.width();
        const int height = loaded.outputSize.height();
        printDebugLog(QStringLiteral("image: %1, %2").arg(width).arg(height));

        const double diagonal = std::sqrt(double(qint64(width) * width + qint64(height) * height));

        QFont font;
        if (params.font)
            font.setFamilies({ *params.font });
        font.setPointSizeF(fontSize * 72.0 / canvas.logicalDpiY());
        font.setWeight(QFont::Normal);

        const WatermarkLine line(params.text, font, &canvas, diagonal, textGap);
        const qreal w = line.width();
        const qreal h = line.height();
        // Thinner rows would mean an unbounded number of them.
        if (h + rowGap < 1.0)
            throw WatermarkError(QStringLiteral("A row and its gap must be at least one pixel high"));

        // Rows run past the photo's corners, and on a long thin photo nearly all of them miss
        // it: only the rows, and the copies within them, whose ink can reach the photo are
        // drawn, which leaves every pixel as drawing them all would, and bounds the work by
        // the photo's area rather than the square of its diagonal.
        const double angle = std::atan2(double(height), double(width));
        const std::array<QPointF, 4> photo = photoInRowFrame(width, height, angle);
        const QRectF ink = line.inkBounds();
        const double pitch = h + rowGap;
        const double reach = double(qint64(width) * height) / diagonal; // the photo spans -reach .. reach
        const auto extraRows = qint64(std::floor(((diagonal - h) / 2) / pitch));
        const qint64 firstRow = std::max(-extraRows, qint64(std::ceil((-reach - ink.bottom()) / pitch)));
        const qint64 lastRow = std::min(extraRows, qint64(std::floor((reach - ink.top()) / pitch)));
        struct Row {
            double y;
            double left;
            double right;
        };
        QList<Row> rows;
        qint64 copies = 0;
        for (qint64 k = firstRow; k <= lastRow; ++k) {
            const double y = double(k) * pitch;
            const auto across = photoAcross(photo, y + ink.top(), y + ink.bottom());
            if (!across)
                continue;
            rows.append({ y, across->first, across->second });
            copies += line.countWithin(-w / 2, across->first, across->second);
        }
        printDebugLog(QStringLiteral("Height of textPainter: %1").arg(h));
        printDebugLog(QStringLiteral("rows: %1 of %2, copies: %3").arg(rows.size()).arg(2 * extraRows + 1).arg(copies));
        if (copies > kMaxStampedCopies)
            throw WatermarkError(
                QStringLiteral("The text is too small for this photo: %1 copies would be drawn (at most "
                               "%2); use a larger font size or spacing")
                    .arg(copies)
                    .arg(kMaxStampedCopies));

        {
            QPainter painter(&canvas);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.setPen(textColor(params.color, params.opacity));
            painter.scale(double(canvas.width()) / width, double(canvas.height()) / height);
            painter.translate(width / 2.0, height / 2.0);
            painter.rotate(qRadiansToDegrees(angle));
            for (const Row &row : std::as_const(rows)) {
                throwIfCancelled();
                line.paint(painter, QPointF(-w / 2, row.y), row.left, row.right);
            }
        }
    } catch (const std::bad_alloc &) {
        throw WatermarkError(notEnoughMemoryMessage(loaded.reservation.bytes()));
    }
    return canvas;
}
