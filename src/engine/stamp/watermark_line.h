// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

// The most copies one row may hold. The longest diagonal of a real photo, a 1:20
// panorama at the decoder's pixel cap, is about 63,300 pixels, so even one-pixel copies
// stay far below; only a photo of absurd shape (millions of pixels wide and one high)
// with tiny text reaches it, and laying such a row out would take gigabytes.
inline constexpr qint64 kMaxCopiesPerRow = qint64(1) << 18;

// One row of the watermark: as many copies of the text as fit across the diagonal, with
// gaps between them, laid out once and painted for every row.
//
// The row is the sequence "gap/2, copy, gap, copy, ..., copy, gap/2" (m copies) broken
// like a paragraph of width `diagonal`: only what fits on the first line is kept, and it
// is centred. Breaks fall on the text's own line-break opportunities (after spaces, and
// between ideographs) and on both sides of every gap; trailing white space does not
// count when centring. When a single copy plus one gap already spans the diagonal
// (m <= 1) the row is that one copy, left-aligned, cut to the diagonal if longer.
// Only the first line of a multi-line text is used.
class WatermarkLine {
public:
    // A copy of the text on the row: `length` leading characters of text() drawn from `x`.
    struct Piece {
        qreal x = 0;
        int length = 0;
    };

    // `font` is resolved against `device`, the surface the row will be painted on.
    // Throws WatermarkError when a copy plus its gap is narrower than one pixel, or when
    // the row would hold more than kMaxCopiesPerRow copies.
    WatermarkLine(const QString &text, const QFont &font, const QPaintDevice *device, qreal diagonal, qreal textGap);

    const QString &text() const { return m_text; }
    qreal singleCopyWidth() const { return m_singleCopyWidth; } // w1: the copy's width, at most the diagonal
    qint64 copyCount() const { return m_copyCount; } // m
    qreal width() const { return m_width; } // w1 when m <= 1, else the diagonal
    qreal height() const { return m_height; }
    const QList<Piece> &pieces() const { return m_pieces; }
    // Where any copy's glyphs put ink, relative to the copy's own top-left corner: the
    // glyphs may reach past the line's height and the copy's advance (accents, italics).
    QRectF inkBounds() const { return m_ink; }

    // Paints the row with its top-left corner at `topLeft`.
    void paint(QPainter &painter, const QPointF &topLeft) const;
    // Only the copies whose ink may reach between `left` and `right` (painter
    // coordinates, along the row): those that can touch the photo. Returns how many.
    qsizetype paint(QPainter &painter, const QPointF &topLeft, qreal left, qreal right) const;
    // How many copies paint(painter, topLeft, left, right) would paint.
    qsizetype countWithin(qreal rowLeft, qreal left, qreal right) const;

private:
    QString m_text;
    qreal m_singleCopyWidth = 0;
    qint64 m_copyCount = 0;
    qreal m_width = 0;
    qreal m_height = 0;
    QList<Piece> m_pieces;
    QRectF m_ink;
    QList<QGlyphRun> m_fullCopy;
    QList<QGlyphRun> m_partialCopy; // the cut copy at the row's end, if any
};
