// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// One of the two visual themes; everything a screen reads from the theme.
struct ThemeData {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool isDark MEMBER isDark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor windowBackground MEMBER windowBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor unselectedControl MEMBER unselectedControl CONSTANT)
    Q_PROPERTY(QColor dialogBackground MEMBER dialogBackground CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(QColor sheetBackground MEMBER sheetBackground CONSTANT)
    Q_PROPERTY(int sheetRadius MEMBER sheetRadius CONSTANT)
    Q_PROPERTY(QColor cardBackground MEMBER cardBackground CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor checkBoxFill MEMBER checkBoxFill CONSTANT)
    Q_PROPERTY(QColor checkMark MEMBER checkMark CONSTANT)
    Q_PROPERTY(QColor radioFill MEMBER radioFill CONSTANT)
    Q_PROPERTY(QColor hintText MEMBER hintText CONSTANT)
    Q_PROPERTY(int hintTextSize MEMBER hintTextSize CONSTANT)
    Q_PROPERTY(QColor errorText MEMBER errorText CONSTANT)
    Q_PROPERTY(int errorTextSize MEMBER errorTextSize CONSTANT)
    Q_PROPERTY(QColor inputBorder MEMBER inputBorder CONSTANT)
    Q_PROPERTY(QColor inputBorderFocused MEMBER inputBorderFocused CONSTANT)
    Q_PROPERTY(QColor inputBorderError MEMBER inputBorderError CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(QColor textButtonText MEMBER textButtonText CONSTANT)
    Q_PROPERTY(QColor textButtonBackground MEMBER textButtonBackground CONSTANT)
    Q_PROPERTY(QColor dialogTitle MEMBER dialogTitle CONSTANT)
    Q_PROPERTY(QColor dialogBody MEMBER dialogBody CONSTANT)
    Q_PROPERTY(QColor dialogAction MEMBER dialogAction CONSTANT)
    Q_PROPERTY(QColor dialogSecondaryAction MEMBER dialogSecondaryAction CONSTANT)
    Q_PROPERTY(QColor noteText MEMBER noteText CONSTANT)
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)

public:
    bool isDark = false;
    QColor primary;
    QColor secondary;
    QColor windowBackground;
    QColor appBarBackground;
    QColor text;
    QColor unselectedControl;
    QColor dialogBackground;
    int dialogRadius = 20;
    QColor sheetBackground;
    int sheetRadius = 10;
    QColor cardBackground;
    int cardRadius = 10;
    QColor divider;
    QColor checkBoxFill;
    QColor checkMark;
    QColor radioFill;
    QColor hintText;
    int hintTextSize = 14;
    QColor errorText;
    int errorTextSize = 12;
    QColor inputBorder;
    QColor inputBorderFocused;
    QColor inputBorderError;
    int inputRadius = 8;
    int buttonRadius = 8;
    QColor textButtonText;
    QColor textButtonBackground;
    // Texts on dialogs and sheets; each keeps a contrast of at least 4.5:1 against
    // dialogBackground and sheetBackground.
    QColor dialogTitle;
    QColor dialogBody;
    QColor dialogAction;
    QColor dialogSecondaryAction;
    QColor noteText;
    QColor focusRing;

    // Every colour mixed from `from` to `to` (0 gives `from`, 1 gives `to`); the rest is `to`'s.
    static ThemeData blend(const ThemeData &from, const ThemeData &to, qreal progress);
};

// The theme now shown: the stored theme mode, and in automatic mode the system's
// appearance, which is observed while the app runs. `isDark` flips at once; `current`
// moves every colour to the new theme over 200 ms, so that the whole screen changes
// together rather than only the parts that animate themselves.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(ThemeData current READ current NOTIFY changed)
    // Colours shared by both themes.
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor highlight READ highlight CONSTANT)

public:
    static ThemeData light();
    static ThemeData dark();

    static AppTheme &instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    bool isDark() const { return m_isDark; }
    ThemeData current() const;

    QColor accent() const { return QColor::fromRgba(0xFF1E90FFu); }
    QColor error() const { return QColor::fromRgba(0xFFFF5050u); }
    QColor border() const { return QColor::fromRgba(0xFFC4C4C4u); }
    QColor highlight() const { return QColor::fromRgba(0xFFE3ECFCu); }

signals:
    void changed();

private:
    AppTheme();
    void refresh();

    bool m_isDark = false;
    // 0 shows the light theme, 1 the dark one; between them while a change animates.
    qreal m_darkness = 0;
    bool m_shown = false;
    QVariantAnimation m_transition;
};
