#include "presentation/widgets/controls/account_glyph_paths.h"

namespace nimbral {

namespace {

// Two overlapping sheets, the back one showing only where the front leaves it.
PaneGlyphPaths copy() {
    PaneGlyphPaths paths;
    paths.stroke.addRoundedRect(QRectF(9, 9, 11.5, 11.5), 2, 2);
    paths.stroke.moveTo(15, 5.5);
    paths.stroke.lineTo(15, 5);
    paths.stroke.quadTo(15, 3.5, 13.5, 3.5);
    paths.stroke.lineTo(5, 3.5);
    paths.stroke.quadTo(3.5, 3.5, 3.5, 5);
    paths.stroke.lineTo(3.5, 13.5);
    paths.stroke.quadTo(3.5, 15, 5, 15);
    paths.stroke.lineTo(5.5, 15);
    return paths;
}

} // namespace

std::optional<PaneGlyphPaths> accountGlyphPaths(GlyphItem::Glyph glyph) {
    if (glyph == GlyphItem::Glyph::Copy) return copy();
    return std::nullopt;
}

} // namespace nimbral
