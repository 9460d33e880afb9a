// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_line.h"

#include "engine/watermark_error.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Widths are sums of many real advances; a row that fits exactly must not lose its last
// copy to rounding.
constexpr qreal kFitTolerance = 1e-4;

QString firstLineOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x0085:
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return text.left(i);
        default:
            break;
        }
    }
    return text;
}

// The text laid out once on a single line, measured at its break opportunities.
class CopyMetrics {
public:
    CopyMetrics(const QString &text, const QFont &font, const QPaintDevice *device)
        : m_layout(text, font, device)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_line.setPosition(QPointF(0, 0));
        m_layout.endLayout();

        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        while (finder.toNextBoundary() > 0) {
            if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
                m_breaks.append(int(finder.position()));
        }
        if (m_breaks.isEmpty() || m_breaks.last() != text.size())
            m_breaks.append(int(text.size()));
    }

    int length() const { return int(m_layout.text().size()); }
    qreal advance() const { return m_line.cursorToX(length()); }
    qreal height() const { return m_line.height(); }
    const QList<int> &breaks() const { return m_breaks; }

    // Width of the first `length` characters without their trailing white space.
    qreal visibleWidth(int length) const
    {
        const QString &text = m_layout.text();
        while (length > 0 && text.at(length - 1).isSpace())
            --length;
        return m_line.cursorToX(length);
    }

    // The longest prefix, ending at a break opportunity, whose visible width is at most
    // `limit`; when even the first word is wider, the longest run of whole graphemes (at
    // least one) that fits, as a paragraph does with an overlong word.
    int longestPrefixWithin(qreal limit) const
    {
        int best = 0;
        for (int p : m_breaks) {
            if (visibleWidth(p) > limit + kFitTolerance)
                break;
            best = p;
        }
        if (best > 0)
            return best;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, m_layout.text());
        while (graphemes.toNextBoundary() > 0) {
            const int p = int(graphemes.position());
            if (best > 0 && m_line.cursorToX(p) > limit + kFitTolerance)
                break;
            best = p;
        }
        return best;
    }

    QList<QGlyphRun> glyphRuns(int length) const { return m_layout.glyphRuns(0, length); }

private:
    QTextLayout m_layout;
    QTextLine m_line;
    QList<int> m_breaks;
};
} // namespace

WatermarkLine::WatermarkLine(
    const QString &text, const QFont &font, const QPaintDevice *device, qreal diagonal, qreal textGap)
    : m_text(firstLineOf(text))
{
    const CopyMetrics copy(m_text, font, device);
    const qreal advance = copy.advance();
    m_height = copy.height();
    m_singleCopyWidth = std::min(advance, diagonal);
    // Narrower copies would mean an unbounded number of them.
    if (m_singleCopyWidth + textGap < 1.0)
        throw WatermarkError(QStringLiteral("A copy of the text and its gap must be at least one pixel wide"));
    m_copyCount = qint64(std::ceil(diagonal / (m_singleCopyWidth + textGap)));
    if (m_copyCount > kMaxCopiesPerRow)
        throw WatermarkError(QStringLiteral("The text is too small for this photo's shape: a row would hold %1 copies "
                                            "(at most %2); use a larger font size or text spacing")
                                 .arg(m_copyCount)
                                 .arg(kMaxCopiesPerRow));

    if (m_copyCount <= 1) {
        const int length = advance <= diagonal + kFitTolerance ? copy.length() : copy.longestPrefixWithin(diagonal);
        m_width = m_singleCopyWidth;
        m_pieces.append({ 0, length });
    } else {
        // Walk the sequence break by break until something no longer fits.
        int fullCopies = 0;
        int partialLength = 0;
        qreal used = textGap / 2;
        for (qint64 i = 0; i < m_copyCount; ++i) {
            const qreal start = textGap / 2 + qreal(i) * (advance + textGap);
            bool fits = true;
            for (int p : copy.breaks()) {
                const qreal end = start + copy.visibleWidth(p);
                if (end > diagonal + kFitTolerance) {
                    fits = false;
                    break;
                }
                used = end;
                partialLength = p == copy.length() ? 0 : p;
            }
            if (!fits)
                break;
            ++fullCopies;
            const qreal spacerEnd = start + advance + (i + 1 < m_copyCount ? textGap : textGap / 2);
            if (spacerEnd > diagonal + kFitTolerance)
                break;
            used = spacerEnd;
        }
        const qreal offset = (diagonal - used) / 2;
        for (int i = 0; i < fullCopies; ++i)
            m_pieces.append({ offset + textGap / 2 + i * (advance + textGap), copy.length() });
        if (partialLength > 0)
            m_pieces.append({ offset + textGap / 2 + fullCopies * (advance + textGap), partialLength });
        m_width = diagonal;
    }

    m_fullCopy = copy.glyphRuns(copy.length());
    for (const Piece &piece : std::as_const(m_pieces)) {
        if (piece.length < copy.length())
            m_partialCopy = copy.glyphRuns(piece.length);
    }
    for (const QList<QGlyphRun> *runs : { &m_fullCopy, &m_partialCopy }) {
        for (const QGlyphRun &run : *runs)
            m_ink |= run.boundingRect();
    }
    // Antialiasing spreads the ink by up to a pixel on every side.
    m_ink.adjust(-2, -2, 2, 2);
}

namespace {
// The pieces, sorted by x, whose ink [x + ink.left, x + ink.right] can reach between
// `left` and `right`, both relative to the row's left end.
std::pair<qsizetype, qsizetype> piecesWithin(
    const QList<WatermarkLine::Piece> &pieces, const QRectF &ink, qreal left, qreal right)
{
    const auto first = std::partition_point(
        pieces.begin(), pieces.end(), [&](const WatermarkLine::Piece &piece) { return piece.x + ink.right() < left; });
    const auto last = std::partition_point(
        first, pieces.end(), [&](const WatermarkLine::Piece &piece) { return piece.x + ink.left() <= right; });
    return { first - pieces.begin(), last - pieces.begin() };
}
} // namespace

qsizetype WatermarkLine::countWithin(qreal rowLeft, qreal left, qreal right) const
{
    const auto [first, last] = piecesWithin(m_pieces, m_ink, left - rowLeft, right - rowLeft);
    return last - first;
}

qsizetype WatermarkLine::paint(QPainter &painter, const QPointF &topLeft, qreal left, qreal right) const
{
    const auto [first, last] = piecesWithin(m_pieces, m_ink, left - topLeft.x(), right - topLeft.x());
    for (qsizetype i = first; i < last; ++i) {
        const Piece &piece = m_pieces.at(i);
        const QList<QGlyphRun> &runs = piece.length == m_text.size() ? m_fullCopy : m_partialCopy;
        for (const QGlyphRun &run : runs)
            painter.drawGlyphRun(topLeft + QPointF(piece.x, 0), run);
    }
    return last - first;
}

void WatermarkLine::paint(QPainter &painter, const QPointF &topLeft) const
{
    for (const Piece &piece : m_pieces) {
        const QList<QGlyphRun> &runs = piece.length == m_text.size() ? m_fullCopy : m_partialCopy;
        for (const QGlyphRun &run : runs)
            painter.drawGlyphRun(topLeft + QPointF(piece.x, 0), run);
    }
}
