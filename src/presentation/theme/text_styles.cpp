#include "presentation/theme/text_styles.h"

#include "presentation/theme/theme_palette.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>

namespace nimbral {
namespace {

TextStyle style(double size, int weight, std::optional<double> spacing, std::optional<double> height, QRgb color,
                bool monospace = false) {
    return TextStyle{size, weight, spacing, height, color, monospace};
}

// In enum order. The display roles keep Qt's defaults and only take the theme's family and text colour.
const std::array<TextStyle, 29> &styleTable() {
    using namespace palette;
    constexpr std::nullopt_t none = std::nullopt;
    static const std::array<TextStyle, 29> table = {
        style(0, 0, none, none, primaryText),      // display large
        style(0, 0, none, none, primaryText),      // display medium
        style(0, 0, none, none, primaryText),      // display small
        style(24, 600, -0.2, 1.28, primaryText),   // headline large
        style(22, 600, -0.15, 1.3, primaryText),   // headline medium
        style(20, 600, -0.1, 1.32, primaryText),   // headline small
        style(22, 600, -0.15, 1.3, primaryText),   // title large
        style(20, 600, -0.1, 1.32, primaryText),   // title medium
        style(16, 600, 0, 1.4, primaryText),       // title small
        style(16, 400, 0, 1.48, primaryText),      // body large
        style(16, 400, 0, 1.48, primaryText),      // body medium
        style(14, 400, 0, 1.48, secondaryText),    // body small
        style(15, 500, 0, 1.3, primaryText),       // label large
        style(14, 500, 0, 1.44, secondaryText),    // label medium
        style(14, 400, 0, 1.48, secondaryText),    // label small
        style(14, 600, 0, 1.4, secondaryText),     // selected tab label
        style(14, 500, none, 1.4, secondaryText),  // source status
        style(13, 600, 0, 1.25, primaryText),      // count caption
        style(13, 500, 0, 1.25, secondaryText),    // stage figure
        style(15, 600, 0, 1.34, primaryText),      // card title
        style(16, 500, none, 1.4, primaryText),    // dashboard figure
        style(16, 500, 0, 1.45, primaryText),      // sidebar entry
        style(18, 600, -0.1, 1.32, primaryText),   // section heading
        style(28, 600, -0.3, 1.22, primaryText),   // hero title
        style(14, 500, none, none, primaryText),   // tooltip label
        style(15, 500, 0, 1.3, primaryText),       // button label
        style(15, 600, 0, 1.3, onAccent),          // strong button label
        style(10.5, 700, 0.2, none, accent, true), // compact badge
        style(11.5, 700, 0.2, none, accent, true), // full badge
    };
    return table;
}
static_assert(static_cast<std::size_t>(TextRole::BadgeFull) + 1 == 29, "one table row per role, in enum order");

} // namespace

const TextStyle &textStyle(TextRole role) {
    const auto &table = styleTable();
    const auto index = static_cast<std::size_t>(role);
    Q_ASSERT(index < table.size());
    return table[std::min(index, table.size() - 1)];
}

const QStringList &themeFontFamilies() {
    static const QStringList families = {QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic")};
    return families;
}

const QStringList &monospaceFontFamilies() {
    static const QStringList families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Arabic")};
    return families;
}

namespace {

QFont fontOf(const QStringList &families, double size, int weight, double scale, std::optional<double> spacing) {
    QFont font;
    font.setFamilies(families);
    if (size > 0) font.setPixelSize(std::max(1, qRound(size * scale)));
    if (weight > 0) font.setWeight(static_cast<QFont::Weight>(weight));
    // Qt keeps letter spacing in steps of 1/64 px and truncates towards zero; take the nearest step instead.
    if (spacing) font.setLetterSpacing(QFont::AbsoluteSpacing, std::round(*spacing * 64) / 64);
    return font;
}

} // namespace

QFont themeFont(TextRole role, double scale) {
    const TextStyle &s = textStyle(role);
    return fontOf(s.monospace ? monospaceFontFamilies() : themeFontFamilies(), s.size, s.weight, scale,
                  s.letterSpacing);
}

QFont themeFontAt(double size, int weight, double scale, double letterSpacing) {
    return fontOf(themeFontFamilies(), size, weight, scale,
                  letterSpacing != 0 ? std::optional<double>(letterSpacing) : std::nullopt);
}

double themeLineHeight(TextRole role, double scale) {
    const TextStyle &s = textStyle(role);
    return s.height ? s.size * *s.height * scale : 0.0;
}

} // namespace nimbral
