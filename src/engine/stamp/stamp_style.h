// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The largest font size and gap accepted, in pixels. Larger values are not a watermark on
// any photo the decoder accepts (kMaxImagePixels), and glyphs that size take the text
// layout seconds and gigabytes.
inline constexpr double kMaxFontSize = 10'000.0;
inline constexpr double kMaxGap = 100'000.0;

// The faintest opacity and the smallest font size accepted: below them the stamp cannot be
// seen on the result, and a photo reported as stamped would leave unprotected.
inline constexpr double kMinOpacity = 0.05;
inline constexpr double kMinFontSize = 6.0;

// The longest text accepted, in UTF-16 units: where the app's text field stops (Qt's own
// limit for a text input). Laying out the text costs time in proportion to its length.
inline constexpr qsizetype kMaxTextLength = 32'767;

// Default font size and gaps: larger on phones, whose photos are viewed zoomed out.
double initialFontSize();
double initialGap();

// A part of the style that cannot be stamped, and why, in words.
struct StyleProblem {
    enum class Field { Text, TextLength, Opacity, FontSize, TextGap, RowGap };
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

    // The one check of a style, made by every caller before any photo is decoded: the text
    // is at most kMaxTextLength long and its first line draws something in the style's font
    // (one of spaces or invisible characters alone would stamp nothing, and the photo would
    // leave unprotected), the opacity is from kMinOpacity to 1, the font size from
    // kMinFontSize to kMaxFontSize, the gaps from 0 to kMaxGap. Numbers that are not finite
    // fail too. The first problem found, or nothing. Needs a QGuiApplication, for the font.
    std::optional<StyleProblem> validate() const;

    // The font the text is drawn in on a surface of `logicalDpi`: fontSize pixels high.
    QFont textFont(int logicalDpi) const;
    // Whether the first line of the text puts ink anywhere in that font: false for a line of
    // spaces, zero-width or other invisible characters only.
    bool textShows() const;
};

// The part of `text` that is stamped: up to its first line break of any kind.
QString firstLineOf(const QString &text);
