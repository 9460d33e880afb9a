// SPDX-License-Identifier: MIT
#pragma once

#include "engine/stamp/stamp_style.h"

#include <QByteArray>
#include <QList>
#include <QQuickImageProvider>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QUrl>

// The part of a saved result of `result` size that `visible` shows of its picture drawn at
// `drawn` size (both in the same units, `visible` from the picture's top left corner),
// widened to whole result pixels and kept within the result; empty when none of it shows.
QRect resultRegionShown(const QSize &result, const QRectF &visible, const QSizeF &drawn);

// Serves parts of the preview's photos stamped at the size they are saved at
// ("image://stampeddetail/<set>/<index>/<x>,<y>,<w>,<h>", in the saved result's pixels), so
// that a page zoomed past its preview's resolution shows the saved result's details.
class StampedDetailProvider : public QQuickImageProvider {
public:
    static constexpr const char *kProviderId = "stampeddetail";

    StampedDetailProvider();

    // Replaces the shown set: its photos' bytes, their style and the output's long edge
    // (0: the photos' own size). Answers the set's number, which its URLs carry so that a
    // part of an older set is never served for a newer one.
    static int publish(const QList<QByteArray> &photos, const StampStyle &style, int longEdge);
    // The size of the saved result of photo `index` of set `set`; invalid when unknown.
    static QSize resultSize(int set, int index);
    // The URL of the part `region` (result pixels) of photo `index` of set `set`.
    static QUrl url(int set, int index, const QRect &region);

    // Called by QML on its image loading thread; a null image when the part cannot be made.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
