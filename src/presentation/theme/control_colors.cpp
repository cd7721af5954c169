#include "presentation/theme/control_colors.h"

#include "presentation/theme/theme_palette.h"

namespace nimbral {
namespace {

// The palette's names are in scope for these helpers only, not for files compiled together with this one.
namespace button_colors {

using namespace palette;

ControlColors outlinedButton(const ButtonState &s) {
    ControlColors c;
    c.foreground = opaque(s.enabled ? primaryText : muted);
    c.background = s.focused ? withOpacity(accentTinted, 0.7) : s.hovered ? opaque(hover) : withOpacity(raised, 0.65);
    if (s.focused) {
        c.side = opaque(accent);
        c.sideWidth = 1.8;
    } else {
        c.side = s.hovered ? withOpacity(accent, 0.55) : opaque(outline);
        c.sideWidth = 1;
    }
    return c;
}

// Filled and raised buttons share foreground and side; only the raised one reacts to hover and focus.
ControlColors accentButton(const ButtonState &s, bool highlightsOnHover) {
    ControlColors c;
    if (!s.enabled)
        c.background = opaque(raised);
    else if (highlightsOnHover && (s.hovered || s.focused))
        c.background = opaque(accentHighlight);
    else
        c.background = opaque(accent);
    c.foreground = opaque(s.enabled ? onAccent : muted);
    if (s.focused) {
        c.side = opaque(primaryText);
        c.sideWidth = 2;
    }
    return c;
}

// Text and icon buttons: no fill at rest, the hover fill under the pointer, a tinted fill and an accent ring
// when focused.
ControlColors quietButton(const ButtonState &s, QColor foreground, QColor focusFill) {
    ControlColors c;
    c.foreground = foreground;
    c.background = s.focused ? focusFill : s.hovered ? opaque(hover) : QColor(Qt::transparent);
    if (s.focused) {
        c.side = opaque(accent);
        c.sideWidth = 1.6;
    }
    return c;
}

ControlColors textButton(const ButtonState &s) {
    return quietButton(s, opaque(s.enabled ? accent : muted), withOpacity(accentTinted, 0.75));
}

ControlColors iconButton(const ButtonState &s) {
    return quietButton(s,
                       opaque(!s.enabled                 ? muted
                              : (s.focused || s.hovered) ? primaryText
                                                         : secondaryText),
                       opaque(accentTinted));
}

ControlColors switchControl(const ButtonState &s) {
    ControlColors c;
    c.thumb = opaque(!s.enabled ? muted : s.checked ? switchThumbOn : primaryText);
    c.background = opaque(s.checked ? accent : canvas);
    c.side = opaque(s.focused ? primaryText : s.checked ? accent : outline);
    c.sideWidth = 2;
    c.foreground = opaque(s.checked ? accent : canvas);
    return c;
}

ControlColors scrollBarThumb(const ButtonState &s) {
    ControlColors c;
    c.thumb = (s.hovered || s.pressed) ? withOpacity(accent, 0.65) : withOpacity(outline, 0.75);
    return c;
}

} // namespace button_colors

} // namespace

ControlColors colorsFor(ButtonKind kind, const ButtonState &state) {
    using namespace button_colors;
    switch (kind) {
    case ButtonKind::Outlined: return outlinedButton(state);
    case ButtonKind::Raised: return accentButton(state, true);
    case ButtonKind::Filled: return accentButton(state, false);
    case ButtonKind::Text: return textButton(state);
    case ButtonKind::Icon: return iconButton(state);
    case ButtonKind::Switch: return switchControl(state);
    case ButtonKind::ScrollBar: return scrollBarThumb(state);
    }
    return {};
}

ButtonMetrics buttonMetrics(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::Outlined: return {TextRole::ButtonLabel, 14, 11, 8};
    case ButtonKind::Raised:
    case ButtonKind::Filled: return {TextRole::StrongButtonLabel, 16, 11, 8};
    case ButtonKind::Text: return {TextRole::ButtonLabel, 12, 10, 8};
    // Icon buttons keep a square 8 px padding around a 24 px glyph.
    case ButtonKind::Icon: return {TextRole::ButtonLabel, 8, 8, 8};
    case ButtonKind::Switch:
    case ButtonKind::ScrollBar: break;
    }
    return {};
}

} // namespace nimbral
