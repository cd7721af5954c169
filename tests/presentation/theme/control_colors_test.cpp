/*
 * Pins the colours and sizes of the controls as tables of expected values. Each row pairs a button
 * kind and a state with the result, and a loop passes them to colorsFor or buttonMetrics and
 * compares field by field. Rows that combine states, such as focused with hovered, fix which one
 * wins. The same ControlColors result serves buttons, switches and the scroll bar, with its fields
 * standing for different parts of each.
 */
#include "presentation/theme/control_colors.h"

#include <QMetaEnum>
#include <gtest/gtest.h>
#include <ostream>

namespace nimbral {

void PrintTo(const QColor &colour, std::ostream *os) {
    *os << colour.name(QColor::HexArgb).toStdString();
}

namespace {

constexpr QRgb none = 0x00000000; // transparent: nothing drawn

// Goes through fromRgba because building a QColor directly from a QRgb ignores the alpha byte.
// 0xA61B2332 has to keep its alpha of 0xA6, 166 of 255, or it would compare as opaque.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// One row of the button table. Colours are written as 0xAARRGGBB, and a row that expects no border
// has the side "none" with width 0.
struct Case {
    const char *what;
    ButtonKind kind;
    ButtonState state;
    QRgb foreground;
    QRgb background;
    QRgb side;
    double sideWidth;
};

// Fields left out keep the defaults of ButtonState, so each constant names just what differs from
// an idle, enabled button. Designated initialisers have to follow the order in which the struct
// declares its fields.
constexpr ButtonState idle{};
constexpr ButtonState hovered{.hovered = true};
constexpr ButtonState focused{.focused = true};
constexpr ButtonState focusedHovered{.hovered = true, .focused = true};
constexpr ButtonState disabled{.enabled = false};
constexpr ButtonState disabledFocused{.enabled = false, .focused = true};

TEST(ControlColorsTest, ButtonsFollowTheirStateTablesFirstMatchWinning) {
    // The combined states carry the precedence rules. Outlined with focus and hover expects the
    // focused colours, 0xB3162C3D behind and a 1.8 border, and not the hovered 0xFF222C3F. Raised
    // while disabled and focused takes the disabled label and background but still the focus
    // border of width 2, so the border is settled separately from the fill.
    const Case cases[] = {
        {"outlined idle", ButtonKind::Outlined, idle, 0xFFF1F5F9, 0xA61B2332, 0xFF2E3C52, 1},
        {"outlined hovered", ButtonKind::Outlined, hovered, 0xFFF1F5F9, 0xFF222C3F, 0x8C22D3EE, 1},
        {"outlined focused", ButtonKind::Outlined, focused, 0xFFF1F5F9, 0xB3162C3D, 0xFF22D3EE, 1.8},
        {"outlined focus beats hover", ButtonKind::Outlined, focusedHovered, 0xFFF1F5F9, 0xB3162C3D, 0xFF22D3EE, 1.8},
        {"outlined disabled", ButtonKind::Outlined, disabled, 0xFF8899B0, 0xA61B2332, 0xFF2E3C52, 1},
        {"raised idle", ButtonKind::Raised, idle, 0xFF041318, 0xFF22D3EE, none, 0},
        {"raised hovered", ButtonKind::Raised, hovered, 0xFF041318, 0xFF47DCF2, none, 0},
        {"raised focused", ButtonKind::Raised, focused, 0xFF041318, 0xFF47DCF2, 0xFFF1F5F9, 2},
        {"raised disabled beats focus", ButtonKind::Raised, disabledFocused, 0xFF8899B0, 0xFF1B2332, 0xFFF1F5F9, 2},
        {"filled idle", ButtonKind::Filled, idle, 0xFF041318, 0xFF22D3EE, none, 0},
        {"filled hovered keeps the accent", ButtonKind::Filled, hovered, 0xFF041318, 0xFF22D3EE, none, 0},
        {"filled focused", ButtonKind::Filled, focused, 0xFF041318, 0xFF22D3EE, 0xFFF1F5F9, 2},
        {"filled disabled", ButtonKind::Filled, disabled, 0xFF8899B0, 0xFF1B2332, none, 0},
        {"text idle", ButtonKind::Text, idle, 0xFF22D3EE, none, none, 0},
        {"text hovered", ButtonKind::Text, hovered, 0xFF22D3EE, 0xFF222C3F, none, 0},
        {"text focused", ButtonKind::Text, focusedHovered, 0xFF22D3EE, 0xBF162C3D, 0xFF22D3EE, 1.6},
        {"text disabled", ButtonKind::Text, disabled, 0xFF8899B0, none, none, 0},
        {"icon idle", ButtonKind::Icon, idle, 0xFFB8C5D6, none, none, 0},
        {"icon hovered", ButtonKind::Icon, hovered, 0xFFF1F5F9, 0xFF222C3F, none, 0},
        {"icon focused", ButtonKind::Icon, focusedHovered, 0xFFF1F5F9, 0xFF162C3D, 0xFF22D3EE, 1.6},
        {"icon disabled", ButtonKind::Icon, disabled, 0xFF8899B0, none, none, 0},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message, since all rows fail at the same source lines.
        SCOPED_TRACE(c.what);
        const ControlColors colours = colorsFor(c.kind, c.state);
        EXPECT_EQ(colours.foreground, argb(c.foreground));
        EXPECT_EQ(colours.background, argb(c.background));
        EXPECT_EQ(colours.side, argb(c.side));
        EXPECT_DOUBLE_EQ(colours.sideWidth, c.sideWidth);
    }
}

// For a switch, background is the track, side the outline and foreground the glyph; thumb is a
// field the button table does not check.
TEST(ControlColorsTest, SwitchThumbTrackOutlineAndGlyph) {
    struct SwitchCase {
        const char *what;
        ButtonState state;
        QRgb thumb;
        QRgb track;
        QRgb outline;
        QRgb glyph;
    };
    // Rows differ from a neighbour in few fields to isolate one rule. Focus changes only the
    // outline, to 0xFFF1F5F9, whether on or off. Disabling a switch that is on changes only the
    // thumb, to 0xFF8899B0. The glyph has the track's colour in each row.
    const SwitchCase cases[] = {
        {"off", idle, 0xFFF1F5F9, 0xFF0A0D12, 0xFF2E3C52, 0xFF0A0D12},
        {"on", ButtonState{.checked = true}, 0xFF061118, 0xFF22D3EE, 0xFF22D3EE, 0xFF22D3EE},
        {"on and focused", ButtonState{.focused = true, .checked = true}, 0xFF061118, 0xFF22D3EE, 0xFFF1F5F9,
         0xFF22D3EE},
        {"off and focused", focused, 0xFFF1F5F9, 0xFF0A0D12, 0xFFF1F5F9, 0xFF0A0D12},
        {"disabled and on", ButtonState{.enabled = false, .checked = true}, 0xFF8899B0, 0xFF22D3EE, 0xFF22D3EE,
         0xFF22D3EE},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(c.what);
        const ControlColors colours = colorsFor(ButtonKind::Switch, c.state);
        EXPECT_EQ(colours.thumb, argb(c.thumb));
        EXPECT_EQ(colours.background, argb(c.track));
        EXPECT_EQ(colours.side, argb(c.outline));
        EXPECT_EQ(colours.foreground, argb(c.glyph));
    }
}

TEST(ControlColorsTest, ScrollBarThumbLightsUpWhenHoveredOrDragged) {
    EXPECT_EQ(colorsFor(ButtonKind::ScrollBar, idle).thumb, argb(0xBF2E3C52));
    EXPECT_EQ(colorsFor(ButtonKind::ScrollBar, hovered).thumb, argb(0xA622D3EE));
    // Pressed without hovered, as when a drag carries the pointer off the thumb: the lit colour
    // must not depend on hover.
    EXPECT_EQ(colorsFor(ButtonKind::ScrollBar, ButtonState{.pressed = true}).thumb, argb(0xA622D3EE));
}

TEST(ControlColorsTest, ButtonLabelsPaddingsAndCorners) {
    struct MetricsCase {
        ButtonKind kind;
        TextRole label;
        double horizontal;
        double vertical;
    };
    // Raised and Filled share the strong label and 16 by 11 padding, while Text is the tightest
    // with 12 by 10.
    const MetricsCase cases[] = {
        {ButtonKind::Outlined, TextRole::ButtonLabel, 14, 11},
        {ButtonKind::Raised, TextRole::StrongButtonLabel, 16, 11},
        {ButtonKind::Filled, TextRole::StrongButtonLabel, 16, 11},
        {ButtonKind::Text, TextRole::ButtonLabel, 12, 10},
    };
    for (const MetricsCase &c : cases) {
        // Turns the enum value into its name for the failure message, which works because
        // ButtonKind is registered with Qt's meta-object system.
        SCOPED_TRACE(QMetaEnum::fromType<ButtonKind>().valueToKey(static_cast<int>(c.kind)));
        const ButtonMetrics metrics = buttonMetrics(c.kind);
        EXPECT_EQ(metrics.labelRole, c.label);
        EXPECT_EQ(metrics.paddingHorizontal, c.horizontal);
        EXPECT_EQ(metrics.paddingVertical, c.vertical);
        EXPECT_EQ(metrics.radius, 8);
    }
    // Icon stands outside the table because only its corner radius is fixed here.
    EXPECT_EQ(buttonMetrics(ButtonKind::Icon).radius, 8);
}

} // namespace
} // namespace nimbral
