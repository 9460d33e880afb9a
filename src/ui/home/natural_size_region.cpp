// SPDX-License-Identifier: MIT
#include "ui/home/natural_size_region.h"

#include <cmath>

namespace {
constexpr double kMarginShare = 1.0 / 8;

// The view's visible part of the photo, in photo pixels.
QRectF shownPart(const QRectF &view, const QSize &photo) { return view.intersected(QRectF(QPointF(), QSizeF(photo))); }
} // namespace

// With a view of 400 by 200 at (800, 400) on a 2000 by 1000 photo, the margins are 50 and 25, and
// the result is 500 by 250 at (750, 375).
QRect NaturalSizeRegion::around(const QRectF &view, const QSize &photo)
{
    const double marginX = view.width() * kMarginShare;
    const double marginY = view.height() * kMarginShare;
    // Near edges round down and far edges round up, so a pixel the view shows only in part is
    // still decoded.
    const int left = std::max(0, int(std::floor(view.left() - marginX)));
    const int top = std::max(0, int(std::floor(view.top() - marginY)));
    const int right = std::min(photo.width(), int(std::ceil(view.right() + marginX)));
    const int bottom = std::min(photo.height(), int(std::ceil(view.bottom() + marginY)));
    // A view that lies well off the photo leaves nothing between the clamped edges, and the result
    // is an empty rectangle.
    if (right <= left || bottom <= top)
        return {};
    return QRect(left, top, right - left, bottom - top);
}

bool NaturalSizeRegion::covers(const QRect &part, const QRectF &view, const QSize &photo)
{
    const QRectF shown = shownPart(view, photo);
    // Only what the photo fills has to be held, so a view reaching past its edge can still be
    // covered. An empty part, or a view showing none of the photo, counts as not covered.
    return !part.isEmpty() && !shown.isEmpty() && QRectF(part).contains(shown);
}
