#pragma once

#include "presentation/theme/theme_enums.h"

#include <QFont>
#include <QRgb>
#include <QStringList>
#include <optional>

namespace nimbral {

// One row of the style table. A size of 0 keeps Qt's default size and weight (the display roles);
// a missing spacing or height is left to the font.
struct TextStyle {
    double size = 0;
    int weight = 0;
    std::optional<double> letterSpacing;
    std::optional<double> height;
    QRgb color = 0;
    bool monospace = false;

    bool operator==(const TextStyle &) const = default;
};

const TextStyle &textStyle(TextRole role);

// Inter with Noto Sans Arabic behind it, so Arabic always renders in the same face whatever fontconfig
// would substitute; the monospace stand-in keeps the same Arabic fallback.
const QStringList &themeFontFamilies();
const QStringList &monospaceFontFamilies();

// Pixel sizes are whole numbers: size × scale is rounded to the nearest pixel.
QFont themeFont(TextRole role, double scale);
// The theme's family at a size and weight of a view's own, scaled and rounded as the roles are.
QFont themeFontAt(double size, int weight, double scale, double letterSpacing = 0);

// The style's height factor × size × scale, unrounded; 0 when the role leaves the line height to the font.
double themeLineHeight(TextRole role, double scale);

} // namespace nimbral
