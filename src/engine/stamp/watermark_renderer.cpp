// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_renderer.h"

#include "base/logger/logger.h"
#include "engine/concurrency/work_cancellation.h"
#include "engine/decode/display_image.h"
#include "engine/decode/image_loader.h"
#include "engine/decode/rgb_colour_space.h"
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

// How far past its ink outline a glyph's antialiased edge may tint pixels.
constexpr double kAntialiasSpread = 2.0;

// The photo's pixels in a format QPainter blends into directly, keeping transparency
// when the photo has it and colour even when the photo is grey, in a colour space an RGB
// result can carry.
QImage canvasFrom(QImage image)
{
    fitColourSpaceToRgb(image);
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    image.setDotsPerMeterX(kCanvasDotsPerMeter);
    image.setDotsPerMeterY(kCanvasDotsPerMeter);
    return image;
}

// The corners of `area` (result coordinates) in the frame the rows are laid out in: centred
// on the result of `size` and turned by `angle` (radians) like the painter.
std::array<QPointF, 4> cornersInRowFrame(const QRectF &area, const QSize &size, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const std::array<QPointF, 4> corners { area.topLeft(), area.topRight(), area.bottomRight(), area.bottomLeft() };
    std::array<QPointF, 4> turned;
    for (size_t i = 0; i < corners.size(); ++i) {
        const QPointF p = corners[i] - centre;
        turned[i] = QPointF(p.x() * c + p.y() * s, -p.x() * s + p.y() * c);
    }
    return turned;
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

// The rows of copies over a result of `size`, laid out once for the whole result so that
// any part of it, painted alone, gets the very pixels the whole result has there.
class ResultRows {
public:
    // Throws WatermarkError like stampWatermark() for rows or copies that cannot be drawn.
    ResultRows(const WatermarkParams &params, const QSize &size, const QPaintDevice &canvas)
        : m_size(size)
        , m_diagonal(std::sqrt(double(qint64(size.width()) * size.width() + qint64(size.height()) * size.height())))
        , m_angle(std::atan2(double(size.height()), double(size.width())))
        , m_line(params.text, params.textFont(canvas.logicalDpiY()), &canvas, m_diagonal, params.textGapOrDefault())
        , m_pen(textColor(params.color, params.opacity))
    {
        printDebugLog(QStringLiteral("image: %1, %2").arg(size.width()).arg(size.height()));
        const qreal h = m_line.height();
        const double rowGap = params.rowGapOrDefault();
        // Thinner rows would mean an unbounded number of them.
        if (h + rowGap < 1.0)
            throw WatermarkError(QStringLiteral("A row and its gap must be at least one pixel high"));

        // Rows run past the photo's corners, and on a long thin photo nearly all of them miss
        // it: only the rows, and the copies within them, whose ink can reach the photo are
        // drawn, which leaves every pixel as drawing them all would, and bounds the work by
        // the photo's area rather than the square of its diagonal.
        const std::array<QPointF, 4> photo = cornersInRowFrame(QRectF(QPointF(), QSizeF(size)), size, m_angle);
        const QRectF ink = m_line.inkBounds();
        const double pitch = h + rowGap;
        // the photo spans -reach .. reach
        const double reach = double(qint64(size.width()) * size.height()) / m_diagonal;
        const auto extraRows = qint64(std::floor(((m_diagonal - h) / 2) / pitch));
        const qint64 firstRow = std::max(-extraRows, qint64(std::ceil((-reach - ink.bottom()) / pitch)));
        const qint64 lastRow = std::min(extraRows, qint64(std::floor((reach - ink.top()) / pitch)));
        qint64 copies = 0;
        for (qint64 k = firstRow; k <= lastRow; ++k) {
            const double y = double(k) * pitch;
            const auto across = photoAcross(photo, y + ink.top(), y + ink.bottom());
            if (!across)
                continue;
            m_rows.append({ y, across->first, across->second });
            copies += m_line.countWithin(rowLeft(), across->first, across->second);
        }
        printDebugLog(QStringLiteral("Height of textPainter: %1").arg(h));
        printDebugLog(
            QStringLiteral("rows: %1 of %2, copies: %3").arg(m_rows.size()).arg(2 * extraRows + 1).arg(copies));
        // Counted over the whole result, so that a part is refused exactly when the whole is.
        if (copies > kMaxStampedCopies)
            throw WatermarkError(
                QStringLiteral("The text is too small for this photo: %1 copies would be drawn (at most "
                               "%2); use a larger font size or spacing")
                    .arg(copies)
                    .arg(kMaxStampedCopies));
    }

    // Paints the copies whose ink may reach `area`; the painter maps the result's
    // coordinates onto its device.
    void paint(QPainter &painter, const QRect &area) const
    {
        // Antialiasing spreads a glyph's ink into the pixels beside it: a copy just outside a
        // part still tints the part's edge, and must be drawn there as on the whole result.
        const QRectF reached
            = QRectF(area).adjusted(-kAntialiasSpread, -kAntialiasSpread, kAntialiasSpread, kAntialiasSpread);
        const std::array<QPointF, 4> areaCorners = cornersInRowFrame(reached, m_size, m_angle);
        const QRectF ink = m_line.inkBounds();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setPen(m_pen);
        painter.translate(m_size.width() / 2.0, m_size.height() / 2.0);
        painter.rotate(qRadiansToDegrees(m_angle));
        for (const Row &row : m_rows) {
            throwIfCancelled();
            const auto across = photoAcross(areaCorners, row.y + ink.top(), row.y + ink.bottom());
            if (!across)
                continue;
            m_line.paint(painter, QPointF(rowLeft(), row.y), std::max(row.left, across->first),
                std::min(row.right, across->second));
        }
    }

private:
    struct Row {
        double y;
        double left;
        double right;
    };
    qreal rowLeft() const { return -m_line.width() / 2; }

    QSize m_size;
    double m_diagonal;
    double m_angle;
    WatermarkLine m_line;
    QColor m_pen;
    QList<Row> m_rows;
};
} // namespace

QImage stampWatermark(const WatermarkParams &params, const QSize &fitBound)
{
    if (const auto problem = params.validate())
        throw WatermarkError(problem->message);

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
        const QSize size = loaded.outputSize;
        const ResultRows rows(params, size, canvas);
        QPainter painter(&canvas);
        painter.scale(double(canvas.width()) / size.width(), double(canvas.height()) / size.height());
        rows.paint(painter, QRect(QPoint(), size));
    } catch (const std::bad_alloc &) {
        throw WatermarkError(notEnoughMemoryMessage(loaded.reservation.bytes()));
    }
    return canvas;
}

QImage stampWatermarkRegion(const WatermarkParams &params, const QRect &region)
{
    if (const auto problem = params.validate())
        throw WatermarkError(problem->message);
    const QSize upright = uprightImageSize(params.bytes);
    if (!upright.isValid())
        throw WatermarkError(QStringLiteral("Cannot decode the image: its header does not give its size"));
    const QSize size = sizeForLongEdge(upright, params.longEdge);
    const QRect area = region.intersected(QRect(QPoint(), size));
    if (area.isEmpty())
        throw WatermarkError(QStringLiteral("No part of the image lies in the region asked for"));

    QImage canvas;
    if (size == upright) {
        canvas = canvasFrom(decodeCheckedRegion(params.bytes, area));
    } else {
        // The scaled-down result's pixels depend on the whole photo: it is decoded at that
        // size, as for the whole result, and only the part is kept.
        const LoadedImage loaded = loadImageForWork(params.bytes, 0, {}, params.longEdge);
        canvas = canvasFrom(loaded.image.copy(area));
    }
    if (canvas.isNull())
        throw WatermarkError(notEnoughMemoryMessage(qint64(area.width()) * area.height() * kStampingBytesPerPixel));
    try {
        const ResultRows rows(params, size, canvas);
        QPainter painter(&canvas);
        painter.translate(-area.topLeft());
        rows.paint(painter, area);
    } catch (const std::bad_alloc &) {
        throw WatermarkError(notEnoughMemoryMessage(qint64(area.width()) * area.height() * kStampingBytesPerPixel));
    }
    return canvas;
}
