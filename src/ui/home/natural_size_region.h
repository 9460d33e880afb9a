// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QtQml/qqmlregistration.h>

// Which part of a photo a natural-size tile decodes. The tile shows the photo at one image
// pixel per pixel through a view that scrolls; it decodes the view plus an eighth of it on
// every side, so that small scrolls need nothing new, and decodes again only when the view
// leaves the part it holds.
class NaturalSizeRegion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The part to decode for `view` (in photo pixels), in whole pixels, within the photo.
    Q_INVOKABLE static QRect around(const QRectF &view, const QSize &photo);
    // Whether `part` holds everything of the photo that `view` shows.
    Q_INVOKABLE static bool covers(const QRect &part, const QRectF &view, const QSize &photo);
};
