// SPDX-License-Identifier: MIT
#include "engine/stamp/stamp_style.h"

#include "base/constants/platform_family.h"

#include <algorithm>

namespace {
bool isFirstLineBlank(const QString &text)
{
    const auto lineEnd = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    });
    return QStringView(text.begin(), lineEnd).trimmed().isEmpty();
}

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

std::optional<StyleProblem> StampStyle::validate() const
{
    using Field = StyleProblem::Field;
    if (isFirstLineBlank(text))
        return StyleProblem { Field::Text, QStringLiteral("The text must start with a line that is not blank") };
    if (!within(opacity, 0.0, 1.0))
        return StyleProblem { Field::Opacity, QStringLiteral("Opacity must be between 0 and 1, got %1").arg(opacity) };
    const double size = fontSizeOrDefault();
    if (!within(size, 0.0, kMaxFontSize) || size == 0.0) {
        return StyleProblem { Field::FontSize,
            QStringLiteral("Font size must be a positive number up to %1, got %2")
                .arg(kMaxFontSize, 0, 'f', 0)
                .arg(size) };
    }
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
