/*
 * Answers QML's requests for fonts, colours and text measurements, working out each result on the
 * call. Roles, button kinds and wrap modes arrive as plain ints and are cast to their enums here,
 * then passed to the style table, the control colour functions or Qt's text layout. Measurements
 * use a throwaway QTextLayout, so nothing is kept between calls. The colour getters and
 * controlsPalette() draw on the same palette constants.
 */
#include "presentation/theme/theme.h"

#include "core/text/display_bound.h"
#include "presentation/theme/text_styles.h"
#include "presentation/theme/theme_palette.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace nimbral {

using palette::opaque;
using palette::withOpacity;

Theme::Theme(QObject *parent) : QObject(parent) {}

// The engine owns the unparented object it gets here, so C++ code must not keep or delete it.
Theme *Theme::create(QQmlEngine *, QJSEngine *) {
    return new Theme;
}

// The cast is unchecked: textStyle() asserts on a role outside the table and, with asserts off,
// falls back to the last row, negative numbers included. A size of 10.5 at scale 1 becomes 11 px.
QFont Theme::font(int role, double scale) const {
    return themeFont(static_cast<TextRole>(role), scale);
}

// A spacing of 0 counts as none given, so the font's own letter spacing stays untouched.
QFont Theme::fontAt(double size, int weight, double scale, double letterSpacing) const {
    return themeFontAt(size, weight, scale, letterSpacing);
}

// Unlike the font's pixel size this is not rounded: a 16 px style with factor 1.48 gives 23.68 at
// scale 1.
double Theme::lineHeight(int role, double scale) const {
    return themeLineHeight(static_cast<TextRole>(role), scale);
}

double Theme::ascent(const QFont &font) {
    return QFontMetricsF(font).ascent();
}

double Theme::lineWidth(const QString &text, const QFont &font) {
    // Laid out as a text item lays out its line, fallback fonts and direction marks included.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The line was given no width, so endLayout() is what lays it out, without a limit; its width
    // can be read only after that.
    return line.isValid() ? line.naturalTextWidth() : 0;
}

QString Theme::shownText(const QString &value) {
    return value.size() > text::kShownParagraphLimit ? text::boundForDisplay(value, text::kShownParagraphLimit) : value;
}

double Theme::firstLineDrop(const QString &text, const QFont &font, double width, int wrapMode) {
    // More than any first line holds at the smallest size a text is drawn in.
    constexpr qsizetype kFirstLineUnits = 2000;
    if (text.isEmpty()) return 0;
    QString start = text.left(kFirstLineUnits);
    // A plain text breaks its lines where Qt's text item does.
    start.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(start, font);
    QTextOption option;
    option.setWrapMode(width > 0 ? static_cast<QTextOption::WrapMode>(wrapMode) : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double drop = 0;
    if (line.isValid()) {
        // With no positive width, or with NoWrap, the line gets practically endless room, so only
        // a line separator ends it early.
        line.setLineWidth(width > 0 && option.wrapMode() != QTextOption::NoWrap ? width : 1e9);
        drop = line.ascent() - ascent(font);
    }
    layout.endLayout();
    return drop;
}

QColor Theme::textColor(int role) const {
    return opaque(textStyle(static_cast<TextRole>(role)).color);
}

ControlColors Theme::buttonColors(int kind, bool hovered, bool focused, bool enabled, bool pressed,
                                  bool checked) const {
    // ButtonState takes enabled first, while this method takes it third. All five are bools, so a
    // swapped pair would still compile.
    return colorsFor(static_cast<ButtonKind>(kind), ButtonState{enabled, hovered, focused, pressed, checked});
}

ButtonMetrics Theme::buttonMetrics(int kind) const {
    // Unqualified, the name would find this member instead of the free function.
    return nimbral::buttonMetrics(static_cast<ButtonKind>(kind));
}

QString Theme::buildBadgeText(bool compact) const {
    // Both literals carry the build number, so they have to change together.
    return compact ? QStringLiteral("Build 20261028.8") : QStringLiteral("v0.6.0-preview • Build 20261028.8");
}

int Theme::duration(int milliseconds, bool reduceMotion) {
    return reduceMotion ? 0 : milliseconds;
}

QPalette Theme::controlsPalette() {
    QPalette p;
    p.setColor(QPalette::Window, opaque(palette::canvas));
    p.setColor(QPalette::WindowText, opaque(palette::primaryText));
    p.setColor(QPalette::Base, opaque(palette::surface));
    p.setColor(QPalette::AlternateBase, opaque(palette::raised));
    p.setColor(QPalette::Text, opaque(palette::primaryText));
    p.setColor(QPalette::Button, opaque(palette::raised));
    p.setColor(QPalette::ButtonText, opaque(palette::primaryText));
    p.setColor(QPalette::BrightText, opaque(palette::black));
    p.setColor(QPalette::Highlight, opaque(palette::accent));
    p.setColor(QPalette::HighlightedText, opaque(palette::onAccent));
    p.setColor(QPalette::Link, opaque(palette::accent));
    p.setColor(QPalette::LinkVisited, opaque(palette::accent));
    p.setColor(QPalette::ToolTipBase, opaque(palette::raised));
    p.setColor(QPalette::ToolTipText, opaque(palette::primaryText));
    p.setColor(QPalette::PlaceholderText, opaque(palette::muted));
    // Basic fills highlighted rows from Light and pressed ones from Midlight; Mid draws borders, Dark tracks.
    p.setColor(QPalette::Light, opaque(palette::hover));
    p.setColor(QPalette::Midlight, focusOverlay());
    p.setColor(QPalette::Mid, opaque(palette::outline));
    p.setColor(QPalette::Dark, opaque(palette::hairline));
    p.setColor(QPalette::Shadow, opaque(palette::black));
    // setColor() without a group fills every group, the disabled one included, so these overrides
    // must come after the calls above.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, opaque(palette::muted));
    return p;
}

// In these getters opaque() keeps the alpha stored in the constant rather than forcing it; the
// colours are solid because each constant starts with FF.
QColor Theme::canvas() {
    return opaque(palette::canvas);
}
QColor Theme::chrome() {
    return opaque(palette::chrome);
}
QColor Theme::surface() {
    return opaque(palette::surface);
}
QColor Theme::raised() {
    return opaque(palette::raised);
}
QColor Theme::hover() {
    return opaque(palette::hover);
}
QColor Theme::accentTinted() {
    return opaque(palette::accentTinted);
}
QColor Theme::hairline() {
    return opaque(palette::hairline);
}
QColor Theme::outline() {
    return opaque(palette::outline);
}
QColor Theme::accent() {
    return opaque(palette::accent);
}
QColor Theme::accentHighlight() {
    return opaque(palette::accentHighlight);
}
QColor Theme::onAccent() {
    return opaque(palette::onAccent);
}
QColor Theme::primaryText() {
    return opaque(palette::primaryText);
}
QColor Theme::secondaryText() {
    return opaque(palette::secondaryText);
}
QColor Theme::muted() {
    return opaque(palette::muted);
}
QColor Theme::warning() {
    return opaque(palette::warning);
}
QColor Theme::error() {
    return opaque(palette::error);
}
QColor Theme::success() {
    return opaque(palette::success);
}
// An opacity of 0.24 becomes alpha 61 (61.2 rounded), so whatever lies beneath shows through.
QColor Theme::focusOverlay() {
    return withOpacity(palette::accent, 0.24);
}
QColor Theme::selectionColor() {
    return withOpacity(palette::accent, 0.28);
}
QColor Theme::sliderPressOverlay() {
    return withOpacity(palette::accent, 0.18);
}
QColor Theme::tooltipShadowColor() {
    // Black at alpha 128 of 255; fromRgb() would ignore the alpha and give solid black.
    return QColor::fromRgba(0x80000000);
}
QColor Theme::brandGradientStart() {
    return opaque(palette::brandGradientStart);
}
QColor Theme::brandGradientEnd() {
    return opaque(palette::brandGradientEnd);
}

} // namespace nimbral
