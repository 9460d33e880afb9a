// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// The largest font size and gap accepted, in pixels. Larger values are not a watermark on
// any photo the decoder accepts (kMaxImagePixels), and glyphs that size take the text
// layout seconds and gigabytes.
inline constexpr double kMaxFontSize = 10'000.0;
inline constexpr double kMaxGap = 100'000.0;

// Default font size and gaps: larger on phones, whose photos are viewed zoomed out.
double initialFontSize();
double initialGap();

// A part of the style that cannot be stamped, and why, in words.
struct StyleProblem {
    enum class Field { Text, Opacity, FontSize, TextGap, RowGap };
    Field field;
    QString message;
};

// What the stamp looks like, whatever photo it goes on. Lengths are pixels of the photo;
// the font size is used as given, never scaled by the screen's density.
struct StampStyle {
    QString text; // only its first line is stamped
    quint32 color = 0; // ARGB; the alpha byte is ignored, `opacity` decides it
    double opacity = 1.0; // 0.0 .. 1.0
    std::optional<QString> font; // family; the default font when absent
    std::optional<double> fontSize; // initialFontSize() when absent
    std::optional<double> textGap; // between copies in a row; initialGap() when absent
    std::optional<double> rowGap; // between rows; initialGap() when absent

    double fontSizeOrDefault() const { return fontSize.value_or(initialFontSize()); }
    double textGapOrDefault() const { return textGap.value_or(initialGap()); }
    double rowGapOrDefault() const { return rowGap.value_or(initialGap()); }

    // The one check of a style, made by every caller before any photo is decoded: the
    // first line of the text is not blank (a blank one would stamp nothing, and the photo
    // would leave unprotected), the opacity is within 0..1, the font size is positive and
    // at most kMaxFontSize, the gaps are from 0 to kMaxGap. Numbers that are not finite
    // fail too. The first problem found, or nothing.
    std::optional<StyleProblem> validate() const;
};
