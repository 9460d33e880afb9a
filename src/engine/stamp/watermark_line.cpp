// SPDX-License-Identifier: MIT
#include "engine/stamp/watermark_line.h"

#include "engine/stamp/stamp_style.h"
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

// Lines of the measuring layout: long enough that few are walked past, short enough that
// finding a place within one is cheap.
constexpr int kColumnsPerMeasuringLine = 256;

bool hasRightToLeft(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint c) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// Where the cursor stands after a prefix of the text on the single line it is drawn as.
// QTextLine::cursorToX adds up every glyph from its line's start, so asking the single line
// at every break of a long text took time in the square of the text's length. Here the
// same text is broken into short lines: shaping is made over the whole text either way, so
// each glyph advances exactly as on the single line, and a place is the sum of the lines
// before it plus the glyphs before it in its own line. Right-to-left runs would be ordered
// line by line instead; a text that has any is measured on one line.
class PrefixMeasure {
public:
    PrefixMeasure(const QString &text, const QFont &font, const QPaintDevice *device)
        : m_layout(text, font, device)
    {
        const bool broken = !hasRightToLeft(text);
        QTextOption option;
        option.setWrapMode(broken ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            if (broken)
                line.setNumColumns(kColumnsPerMeasuringLine);
        }
        m_layout.endLayout();
    }

    // Places asked in increasing order cost one line's glyphs each.
    qreal xAt(int position)
    {
        if (position < m_layout.lineAt(m_line).textStart()) {
            m_line = 0;
            m_lineX = 0;
        }
        while (m_line + 1 < m_layout.lineCount() && position >= m_layout.lineAt(m_line + 1).textStart()) {
            const QTextLine line = m_layout.lineAt(m_line);
            m_lineX += line.cursorToX(line.textStart() + line.textLength());
            ++m_line;
        }
        return m_lineX + m_layout.lineAt(m_line).cursorToX(position);
    }

private:
    QTextLayout m_layout;
    int m_line = 0;
    qreal m_lineX = 0;
};

// The text laid out once on a single line, measured once at its break opportunities.
class CopyMetrics {
public:
    CopyMetrics(const QString &text, const QFont &font, const QPaintDevice *device)
        : m_layout(text, font, device)
        , m_measure(text, font, device)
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
        // Every copy on a row is measured at the same breaks.
        m_visibleWidths.reserve(m_breaks.size());
        for (int p : std::as_const(m_breaks)) {
            while (p > 0 && text.at(p - 1).isSpace())
                --p;
            m_visibleWidths.append(m_measure.xAt(p));
        }
    }

    int length() const { return int(m_layout.text().size()); }
    qreal advance() const { return m_line.cursorToX(length()); }
    qreal height() const { return m_line.height(); }
    const QList<int> &breaks() const { return m_breaks; }

    // Width of the text up to breaks()[index], without its trailing white space.
    qreal visibleWidth(qsizetype index) const { return m_visibleWidths.at(index); }

    // The longest prefix, ending at a break opportunity, whose visible width is at most
    // `limit`; when even the first word is wider, the longest run of whole graphemes (at
    // least one) that fits, as a paragraph does with an overlong word.
    int longestPrefixWithin(qreal limit)
    {
        int best = 0;
        for (qsizetype i = 0; i < m_breaks.size(); ++i) {
            if (visibleWidth(i) > limit + kFitTolerance)
                break;
            best = m_breaks.at(i);
        }
        if (best > 0)
            return best;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, m_layout.text());
        while (graphemes.toNextBoundary() > 0) {
            const int p = int(graphemes.position());
            if (best > 0 && m_measure.xAt(p) > limit + kFitTolerance)
                break;
            best = p;
        }
        return best;
    }

    QList<QGlyphRun> glyphRuns(int length) const { return m_layout.glyphRuns(0, length); }

private:
    QTextLayout m_layout;
    QTextLine m_line;
    PrefixMeasure m_measure;
    QList<int> m_breaks;
    QList<qreal> m_visibleWidths;
};
} // namespace

WatermarkLine::WatermarkLine(
    const QString &text, const QFont &font, const QPaintDevice *device, qreal diagonal, qreal textGap)
    : m_text(firstLineOf(text))
{
    CopyMetrics copy(m_text, font, device);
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
            for (qsizetype b = 0; b < copy.breaks().size(); ++b) {
                const qreal end = start + copy.visibleWidth(b);
                if (end > diagonal + kFitTolerance) {
                    fits = false;
                    break;
                }
                used = end;
                const int p = copy.breaks().at(b);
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
