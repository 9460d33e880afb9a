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
    Q_PROPERTY(QColor inputText MEMBER inputText CONSTANT)
    Q_PROPERTY(QColor placeholderText MEMBER placeholderText CONSTANT)
    Q_PROPERTY(QColor secondaryIcon MEMBER secondaryIcon CONSTANT)
    Q_PROPERTY(QColor footnoteText MEMBER footnoteText CONSTANT)
    Q_PROPERTY(QColor dragHandle MEMBER dragHandle CONSTANT)
    Q_PROPERTY(QColor pressedTint MEMBER pressedTint CONSTANT)
    Q_PROPERTY(QColor focusTint MEMBER focusTint CONSTANT)
    Q_PROPERTY(QColor iconButtonPressed MEMBER iconButtonPressed CONSTANT)
    Q_PROPERTY(QColor listDivider MEMBER listDivider CONSTANT)
    Q_PROPERTY(QColor dialogDivider MEMBER dialogDivider CONSTANT)
    Q_PROPERTY(QColor sheetDivider MEMBER sheetDivider CONSTANT)
    Q_PROPERTY(QColor appBarDivider MEMBER appBarDivider CONSTANT)
    Q_PROPERTY(QColor appBarTitle MEMBER appBarTitle CONSTANT)
    Q_PROPERTY(QColor settingsGroupBackground MEMBER settingsGroupBackground CONSTANT)
    Q_PROPERTY(QColor switchThumb MEMBER switchThumb CONSTANT)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT)
    Q_PROPERTY(QColor filledButtonPressed MEMBER filledButtonPressed CONSTANT)
    Q_PROPERTY(QColor filledButtonDisabled MEMBER filledButtonDisabled CONSTANT)
    Q_PROPERTY(QColor filledButtonDisabledText MEMBER filledButtonDisabledText CONSTANT)
    Q_PROPERTY(QColor outlinedButtonBackground MEMBER outlinedButtonBackground CONSTANT)
    Q_PROPERTY(QColor outlinedButtonPressed MEMBER outlinedButtonPressed CONSTANT)
    Q_PROPERTY(QColor outlinedButtonDisabled MEMBER outlinedButtonDisabled CONSTANT)
    Q_PROPERTY(QColor floatingButtonBackground MEMBER floatingButtonBackground CONSTANT)
    Q_PROPERTY(QColor tileBackground MEMBER tileBackground CONSTANT)
    Q_PROPERTY(QColor tilePressed MEMBER tilePressed CONSTANT)
    Q_PROPERTY(QColor tileRemoveBackground MEMBER tileRemoveBackground CONSTANT)
    Q_PROPERTY(QColor tileRemoveIcon MEMBER tileRemoveIcon CONSTANT)
    Q_PROPERTY(QColor addTileBackground MEMBER addTileBackground CONSTANT)
    Q_PROPERTY(QColor addTileIcon MEMBER addTileIcon CONSTANT)
    Q_PROPERTY(QColor dragGhost MEMBER dragGhost CONSTANT)
    Q_PROPERTY(QColor fieldPressed MEMBER fieldPressed CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor galleryClose MEMBER galleryClose CONSTANT)
    Q_PROPERTY(QColor galleryCloseBackground MEMBER galleryCloseBackground CONSTANT)
    Q_PROPERTY(QColor galleryAction MEMBER galleryAction CONSTANT)
    Q_PROPERTY(QColor galleryActionBackground MEMBER galleryActionBackground CONSTANT)
    Q_PROPERTY(QColor toastBackground MEMBER toastBackground CONSTANT)
    Q_PROPERTY(QColor toastText MEMBER toastText CONSTANT)
    Q_PROPERTY(QColor toastBorder MEMBER toastBorder CONSTANT)
    Q_PROPERTY(QColor tileRemoveRing MEMBER tileRemoveRing CONSTANT)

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

    // Texts and icons on the page.
    QColor inputText;
    QColor placeholderText; // the toolkit's hint colours, so that they move with the rest
    QColor secondaryIcon; // drop-down arrows, a sheet's close cross
    QColor footnoteText;
    QColor dragHandle;
    // State tints laid over a control's own background.
    QColor pressedTint;
    QColor focusTint;
    QColor iconButtonPressed;
    QColor fieldPressed;
    // Hairlines between rows and sections.
    QColor listDivider;
    QColor dialogDivider;
    QColor sheetDivider;
    QColor appBarDivider;
    QColor appBarTitle;
    QColor settingsGroupBackground;
    QColor switchThumb;
    // Buttons: texts on the accent fill, the filled Save, the outlined Preview, the
    // floating settings button.
    QColor onAccent;
    QColor filledButtonPressed;
    QColor filledButtonDisabled;
    QColor filledButtonDisabledText;
    QColor outlinedButtonBackground;
    QColor outlinedButtonPressed;
    QColor outlinedButtonDisabled;
    QColor floatingButtonBackground;
    // The photo tiles, the add tile and the tile being dragged.
    QColor tileBackground;
    QColor tilePressed;
    QColor tileRemoveBackground;
    QColor tileRemoveIcon;
    QColor addTileBackground;
    QColor addTileIcon;
    QColor dragGhost;
    // The gallery's shade over the page, and the busy/message overlay.
    QColor scrim;
    QColor galleryClose;
    QColor galleryCloseBackground;
    QColor galleryAction;
    QColor galleryActionBackground;
    QColor toastBackground;
    QColor toastText;
    QColor toastBorder;
    QColor tileRemoveRing;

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
    const ThemeData &current() const { return m_current; }

    QColor accent() const { return QColor::fromRgba(0xFF1E90FFu); }
    QColor error() const { return QColor::fromRgba(0xFFFF5050u); }
    QColor border() const { return QColor::fromRgba(0xFFC4C4C4u); }
    QColor highlight() const { return QColor::fromRgba(0xFFE3ECFCu); }

signals:
    void changed();

private:
    AppTheme();
    void refresh();
    void setDarkness(qreal darkness);

    bool m_isDark = false;
    // 0 shows the light theme, 1 the dark one; between them while a change animates.
    qreal m_darkness = 0;
    // Mixed once per animation step; every binding of every view then reads this copy.
    ThemeData m_current;
    bool m_shown = false;
    QVariantAnimation m_transition;
};
