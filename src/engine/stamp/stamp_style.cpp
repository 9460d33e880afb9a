// SPDX-License-Identifier: MIT
#include "engine/stamp/stamp_style.h"

#include "base/constants/platform_family.h"

#include <QFontMetricsF>
#include <QStringList>

namespace {
// Any density will do to tell whether a text shows: the one the renderer's canvas has.
constexpr int kDrawingDpi = 96;

// Written so that NaN fails every range.
bool within(double value, double minimum, double maximum) { return value >= minimum && value <= maximum; }
} // namespace

double initialFontSize()
{
    static const double size = isMobile() ? 72.0 : 36.0;
    return size;
}

double initialGap()
{
    static const double gap = isMobile() ? 200.0 : 60.0;
    return gap;
}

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

bool StampStyle::textShows() const
{
    // The glyphs' own outlines: a space or a zero-width character has an advance or a line
    // height, but no ink.
    return !QFontMetricsF(textFont(kDrawingDpi)).tightBoundingRect(firstLineOf(text)).isEmpty();
}

QFont StampStyle::textFont(int logicalDpi) const
{
    QFont textFont;
    if (font)
        textFont.setFamilies({ *font });
    textFont.setPointSizeF(fontSizeOrDefault() * 72.0 / logicalDpi);
    textFont.setWeight(QFont::Normal);
    return textFont;
}

std::optional<StyleProblem> StampStyle::validate() const
{
    using Field = StyleProblem::Field;
    if (text.size() > kMaxTextLength) {
        return StyleProblem {
            Field::TextLength,
            QStringLiteral("The text must be at most %1 characters long, got %2").arg(kMaxTextLength).arg(text.size())
        };
    }
    if (!within(opacity, kMinOpacity, 1.0)) {
        return StyleProblem { Field::Opacity,
            QStringLiteral("Opacity must be from %1 (fainter text cannot be seen) to 1, got %2")
                .arg(kMinOpacity)
                .arg(opacity) };
    }
    const double size = fontSizeOrDefault();
    if (!within(size, kMinFontSize, kMaxFontSize)) {
        return StyleProblem { Field::FontSize,
            QStringLiteral("Font size must be from %1 (smaller text cannot be read) to %2 pixels, got %3")
                .arg(kMinFontSize)
                .arg(kMaxFontSize, 0, 'f', 0)
                .arg(size) };
    }
    // Measured at the size it is drawn, once the size is known to be sane.
    if (!textShows())
        return StyleProblem { Field::Text,
            QStringLiteral("The text must start with a line that shows something: spaces or invisible "
                           "characters alone stamp nothing") };
    const double textGap = textGapOrDefault();
    const double rowGap = rowGapOrDefault();
    if (!within(textGap, 0.0, kMaxGap) || !within(rowGap, 0.0, kMaxGap)) {
        return StyleProblem {
            within(textGap, 0.0, kMaxGap) ? Field::RowGap : Field::TextGap,
            QStringLiteral("Gaps must be from 0 to %1, got %2 and %3").arg(kMaxGap, 0, 'f', 0).arg(textGap).arg(rowGap)
        };
    }
    return std::nullopt;
}
