// SPDX-License-Identifier: MIT
#include "ui/theme/app_theme.h"

#include "core/platform/platform_services.h"
#include "ui/settings/settings_controller.h"

#include <QJSEngine>

namespace {
// Fills in the colours that both themes share; light() and dark() start from the result and add
// the rest. Between them the three functions set each QColor of ThemeData, and one left out would
// stay an invalid QColor, so a new member needs a value here or in both of the others. Radii and
// text sizes keep the defaults of the struct. Hex values are written 0xAARRGGBB, alpha first.
ThemeData common()
{
    ThemeData theme;
    theme.primary = QColor::fromRgba(0xFF2196F3u);
    // The accent, the same value as AppTheme::accent(). It is repeated below for check marks,
    // radios and the focused border, so a new accent has to be entered in each place.
    theme.secondary = QColor::fromRgba(0xFF1E90FFu);
    theme.unselectedControl = QColor::fromRgba(0xFFC4C4C4u);
    theme.checkBoxFill = QColor::fromRgba(0xFFFFFFFFu);
    theme.checkMark = QColor::fromRgba(0xFF1E90FFu);
    theme.radioFill = QColor::fromRgba(0xFF1E90FFu);
    theme.hintText = QColor::fromRgba(0xFF959595u);
    theme.errorText = QColor::fromRgba(0xFFFF5050u);
    theme.inputBorder = QColor::fromRgba(0xFFC4C4C4u);
    theme.inputBorderFocused = QColor::fromRgba(0xFF1E90FFu);
    theme.inputBorderError = QColor::fromRgba(0xFFFF5050u);
    theme.textButtonText = QColor::fromRgba(0xFFE3ECFCu);
    theme.textButtonBackground = QColor::fromRgba(0xFFFFFFFFu);
    // Tints are mostly transparent, so that the control shows through: alpha 0x14 is 20 of 255,
    // about 8 % black, and 0x0A about 4 %.
    theme.pressedTint = QColor::fromRgba(0x14000000u);
    theme.focusTint = QColor::fromRgba(0x0A000000u);
    theme.fieldPressed = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.12f);
    theme.switchThumb = QColor::fromRgba(0xFFFFFFFFu);
    theme.footnoteText = QColor::fromRgba(0xFF808080u);
    theme.onAccent = QColor::fromRgba(0xFFFFFFFFu);
    // darker(115) divides the HSV value by 1.15, here from 255 to about 222.
    theme.filledButtonPressed = QColor::fromRgba(0xFF1E90FFu).darker(115);
    theme.filledButtonDisabled = QColor::fromRgba(0xFFF9F9F9u);
    theme.filledButtonDisabledText = QColor::fromRgba(0xFF959595u);
    theme.outlinedButtonBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.outlinedButtonPressed = QColor::fromRgba(0xFFE8F1FDu);
    theme.outlinedButtonDisabled = QColor::fromRgba(0xFFCFCFCFu);
    theme.tilePressed = QColor::fromRgba(0x221E90FFu);
    // Dark with a light ring, so that the badge shows on dark and light photos alike.
    theme.tileRemoveBackground = QColor::fromRgba(0xD9000000u);
    theme.tileRemoveIcon = QColor::fromRgba(0xFFFFFFFFu);
    theme.tileRemoveRing = QColor::fromRgba(0xF2FFFFFFu);
    theme.dragGhost = QColor::fromRgba(0x331E90FFu);
    theme.scrim = QColor::fromRgbF(0, 0, 0, 0.45f);
    theme.galleryClose = QColor::fromRgba(0xFFF44336u);
    theme.galleryCloseBackground = QColor::fromRgba(0xFFFFE4E6u);
    theme.galleryAction = QColor::fromRgba(0xFF1E90FFu);
    theme.galleryActionBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.toastText = QColor::fromRgba(0xFFFFFFFFu);
    return theme;
}
} // namespace

// Adds to common() the colours that depend on the theme. dark() sets the same members, so a colour
// added to one belongs in the other too.
ThemeData AppTheme::light()
{
    ThemeData theme = common();
    theme.isDark = false;
    theme.windowBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.appBarBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.text = QColor::fromRgba(0xDD000000u);
    theme.dialogBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.sheetBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.cardBackground = QColor::fromRgba(0xFFFFFFFFu);
    // Alpha 0: no line shows in the light theme, yet blend() can fade from here to the dark
    // divider.
    theme.divider = QColor::fromRgba(0x00000000u);
    theme.dialogTitle = QColor::fromRgba(0xFF333333u);
    theme.dialogBody = QColor::fromRgba(0xFF666666u);
    // A deeper shade of the accent: the accent itself reaches only 3.2:1 on white.
    theme.dialogAction = QColor::fromRgba(0xFF0B6FD6u);
    theme.dialogSecondaryAction = QColor::fromRgba(0xFF6B6B6Bu);
    theme.noteText = QColor::fromRgba(0xFF6B6B6Bu);
    theme.focusRing = QColor::fromRgba(0xFF0B6FD6u);
    theme.inputText = QColor::fromRgba(0xFF333333u);
    theme.placeholderText = QColor::fromRgbF(0, 0, 0, 0.38f);
    theme.secondaryIcon = QColor::fromRgba(0xFF757575u);
    theme.dragHandle = QColor::fromRgba(0x66000000u);
    theme.iconButtonPressed = QColor::fromRgba(0x1F000000u);
    theme.listDivider = QColor::fromRgba(0x14000000u);
    theme.dialogDivider = QColor::fromRgba(0xFFE0E0E0u);
    theme.sheetDivider = QColor::fromRgba(0xFFE0E0E0u);
    theme.appBarDivider = QColor::fromRgba(0xFFE0E0E0u);
    theme.appBarTitle = QColor::fromRgba(0xFF000000u);
    theme.settingsGroupBackground = QColor::fromRgba(0x0A000000u);
    theme.floatingButtonBackground = QColor::fromRgba(0xFFFFFFFFu);
    theme.tileBackground = QColor::fromRgba(0xFFF2F2F2u);
    theme.addTileBackground = QColor::fromRgba(0xFFFAFAFAu);
    theme.addTileIcon = QColor::fromRgba(0xFF9E9E9Eu);
    // Messages are opaque: the slider or a label must never cross their text.
    theme.toastBackground = QColor::fromRgba(0xFF323232u);
    theme.toastBorder = QColor::fromRgba(0x00000000u);
    return theme;
}

// The dark counterpart of light(), on the same common() base: the page is pure black, and dialogs,
// sheets, cards and tiles are lighter than it.
ThemeData AppTheme::dark()
{
    ThemeData theme = common();
    theme.isDark = true;
    theme.windowBackground = QColor::fromRgba(0xFF000000u);
    theme.appBarBackground = QColor::fromRgba(0xFF000000u);
    theme.text = QColor::fromRgba(0xFFFFFFFFu);
    theme.dialogBackground = QColor::fromRgba(0xFF2F3542u);
    theme.sheetBackground = QColor::fromRgba(0xFF2F3542u);
    // The toolkit's own dark defaults for cards and dividers.
    theme.cardBackground = QColor::fromRgba(0xFF1E1E1Eu);
    theme.divider = QColor::fromRgba(0x1FFFFFFFu);
    // Light texts on the slate dialogs; dark grey titles there would be unreadable.
    theme.dialogTitle = QColor::fromRgba(0xFFFFFFFFu);
    theme.dialogBody = QColor::fromRgba(0xFFB8BCC6u);
    theme.dialogAction = QColor::fromRgba(0xFF5AA9FFu);
    theme.dialogSecondaryAction = QColor::fromRgba(0xFFB8BCC6u);
    theme.noteText = QColor::fromRgba(0xFFA0A4ADu);
    theme.focusRing = QColor::fromRgba(0xFF5AA9FFu);
    theme.inputText = QColor::fromRgba(0xFFFFFFFFu);
    theme.placeholderText = QColor::fromRgbF(1, 1, 1, 0.3f);
    theme.secondaryIcon = QColor::fromRgba(0xFFBBBBBBu);
    theme.dragHandle = QColor::fromRgba(0x66FFFFFFu);
    theme.iconButtonPressed = QColor::fromRgba(0x33FFFFFFu);
    theme.listDivider = QColor::fromRgba(0x1FFFFFFFu);
    theme.dialogDivider = QColor::fromRgba(0xFF4D5466u);
    theme.sheetDivider = QColor::fromRgba(0x44FFFFFFu);
    theme.appBarDivider = QColor::fromRgba(0xFF333333u);
    theme.appBarTitle = QColor::fromRgba(0xFFFFFFFFu);
    theme.settingsGroupBackground = QColor::fromRgba(0x0FFFFFFFu);
    theme.floatingButtonBackground = QColor::fromRgba(0xFF2F3542u);
    theme.tileBackground = QColor::fromRgba(0xFF222222u);
    theme.addTileBackground = QColor::fromRgba(0x33FFFFFFu);
    theme.addTileIcon = QColor::fromRgba(0xFFBBBBBBu);
    // Lighter than the black page, with a light edge, so that the box stands out on it.
    theme.toastBackground = QColor::fromRgba(0xFF454C5Cu);
    theme.toastBorder = QColor::fromRgba(0x66FFFFFFu);
    return theme;
}

namespace {
// Moves the four channels separately and in a straight line, alpha included and not premultiplied.
// Halfway from 0x00000000 to 0x66FFFFFF each colour channel is 0.5 and alpha 0.2, half of 0x66 /
// 255 = 0.4.
QColor mix(const QColor &from, const QColor &to, qreal progress)
{
    const auto channel = [progress](float a, float b) { return a + (b - a) * float(progress); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
        channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}
} // namespace

// Takes a copy of `to` and replaces each listed colour by its mix. A progress at or beyond either
// end returns that theme unchanged, so a finished change shows the exact values.
ThemeData ThemeData::blend(const ThemeData &from, const ThemeData &to, qreal progress)
{
    if (progress <= 0)
        return from;
    if (progress >= 1)
        return to;
    // The QML properties are read-only, so the colours are listed here by member.
    static constexpr QColor ThemeData::*colours[] = { &ThemeData::primary, &ThemeData::secondary,
        &ThemeData::windowBackground, &ThemeData::appBarBackground, &ThemeData::text, &ThemeData::unselectedControl,
        &ThemeData::dialogBackground, &ThemeData::sheetBackground, &ThemeData::cardBackground, &ThemeData::divider,
        &ThemeData::checkBoxFill, &ThemeData::checkMark, &ThemeData::radioFill, &ThemeData::hintText,
        &ThemeData::errorText, &ThemeData::inputBorder, &ThemeData::inputBorderFocused, &ThemeData::inputBorderError,
        &ThemeData::textButtonText, &ThemeData::textButtonBackground, &ThemeData::dialogTitle, &ThemeData::dialogBody,
        &ThemeData::dialogAction, &ThemeData::dialogSecondaryAction, &ThemeData::noteText, &ThemeData::focusRing,
        &ThemeData::inputText, &ThemeData::placeholderText, &ThemeData::secondaryIcon, &ThemeData::footnoteText,
        &ThemeData::dragHandle, &ThemeData::pressedTint, &ThemeData::focusTint, &ThemeData::iconButtonPressed,
        &ThemeData::fieldPressed, &ThemeData::listDivider, &ThemeData::dialogDivider, &ThemeData::sheetDivider,
        &ThemeData::appBarDivider, &ThemeData::appBarTitle, &ThemeData::settingsGroupBackground,
        &ThemeData::switchThumb, &ThemeData::onAccent, &ThemeData::filledButtonPressed,
        &ThemeData::filledButtonDisabled, &ThemeData::filledButtonDisabledText, &ThemeData::outlinedButtonBackground,
        &ThemeData::outlinedButtonPressed, &ThemeData::outlinedButtonDisabled, &ThemeData::floatingButtonBackground,
        &ThemeData::tileBackground, &ThemeData::tilePressed, &ThemeData::tileRemoveBackground,
        &ThemeData::tileRemoveIcon, &ThemeData::addTileBackground, &ThemeData::addTileIcon, &ThemeData::dragGhost,
        &ThemeData::scrim, &ThemeData::galleryClose, &ThemeData::galleryCloseBackground, &ThemeData::galleryAction,
        &ThemeData::galleryActionBackground, &ThemeData::toastBackground, &ThemeData::toastBorder,
        &ThemeData::toastText, &ThemeData::tileRemoveRing };
    // isDark, the radii and the text sizes are not in the list and come from `to` for a progress
    // strictly between 0 and 1. A colour missing from the list would do the same and jump instead
    // of fading.
    ThemeData mixed = to;
    for (QColor ThemeData::*colour : colours)
        mixed.*colour = mix(from.*colour, to.*colour, progress);
    return mixed;
}

// Starts out light, wires the animation and the two sources of a change, then calls refresh() to
// take over the mode that really applies.
AppTheme::AppTheme()
    : m_current(light())
{
    m_transition.setDuration(200);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal progress = value.toReal();
        // The animation runs upwards to 1 in both directions; only its meaning turns round.
        // Towards light, progress 0.25 is darkness 0.75.
        setDarkness(m_isDark ? progress : 1.0 - progress);
    });
    // Both signals lead to the same slot, which reads the two sources again instead of relying on
    // a value sent along.
    connect(&SettingsController::instance(), &SettingsController::themeModeChanged, this, &AppTheme::refresh);
    connect(&PlatformServices::systemAppearance(), &SystemAppearance::changed, this, &AppTheme::refresh);
    refresh();
    // refresh() returns early when the app starts light, before it sets this; without this line
    // the first switch to dark would jump instead of animating.
    m_shown = true;
}

AppTheme &AppTheme::instance()
{
    static AppTheme *theme = new AppTheme; // lives as long as the process, like the root
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *theme = &instance();
    // QML must not own the singleton: an engine could otherwise delete the object that instance()
    // keeps handing out.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

// Works out whether dark applies, and moves there if that differs from m_isDark. The system's
// appearance counts only in ThemeMode::System; going from Dark to System while the system is dark
// changes nothing and emits nothing.
void AppTheme::refresh()
{
    const auto mode = SettingsController::instance().themeMode();
    const bool dark
        = mode == ThemeMode::Dark || (mode == ThemeMode::System && PlatformServices::systemAppearance().isDark());
    if (dark == m_isDark)
        return;
    // Set before the animation starts, because its handler reads m_isDark to choose the direction.
    m_isDark = dark;
    m_transition.stop();
    if (!m_shown) {
        // The first theme is there from the first frame; only later changes animate.
        m_shown = true;
        setDarkness(dark ? 1.0 : 0.0);
    } else {
        // A change made while another one animates starts from where the colours are.
        const qreal start = dark ? m_darkness : 1.0 - m_darkness;
        // Only the remaining way is run, at the usual speed. Turned back to light at darkness
        // 0.25, start is 0.75 and the duration 200 * 0.25 = 50 ms; qMax keeps it at 1 ms or more
        // when almost nothing remains.
        m_transition.setStartValue(start);
        m_transition.setDuration(qMax(1, int(200 * (1.0 - start))));
        m_transition.start();
    }
    // isDark has flipped even if the colours have not moved yet, and both properties share this
    // signal.
    emit changed();
}

// Stores the darkness and the colours mixed from it together, for a jump as for an animation step,
// so that the two agree.
void AppTheme::setDarkness(qreal darkness)
{
    // Both themes are fixed data: built once, not twice on every animation step.
    static const ThemeData lightTheme = light();
    static const ThemeData darkTheme = dark();
    m_darkness = darkness;
    m_current = ThemeData::blend(lightTheme, darkTheme, m_darkness);
    emit changed();
}
