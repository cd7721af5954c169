/*
 * Builds the outlines of three glyphs as stroke paths alone, leaving the fill path empty, and
 * returns nullopt for any other glyph, which tells the caller that nothing was built.
 */
#include "presentation/widgets/controls/home_glyph_paths.h"

namespace nimbral {

std::optional<PaneGlyphPaths> homeGlyphPaths(GlyphItem::Glyph glyph) {
    using Glyph = GlyphItem::Glyph;
    PaneGlyphPaths paths;
    QPainterPath &s = paths.stroke;
    switch (glyph) {
    case Glyph::Devices:
        s.addRoundedRect(QRectF(2.5, 5, 13, 10), 1.5, 1.5);
        s.moveTo(5.5, 19);
        s.lineTo(12.5, 19);
        s.moveTo(9, 15);
        s.lineTo(9, 19);
        s.addRoundedRect(QRectF(17, 8, 4.5, 11), 1.2, 1.2);
        break;
    case Glyph::SwapSources:
        s.moveTo(4, 8);
        s.lineTo(19, 8);
        s.moveTo(15, 4);
        s.lineTo(19, 8);
        s.lineTo(15, 12);
        // The lower arrow is the upper one turned by 180 degrees about (12, 12), so the tip at
        // (19, 8) becomes (5, 16).
        s.moveTo(20, 16);
        s.lineTo(5, 16);
        s.moveTo(9, 12);
        s.lineTo(5, 16);
        s.lineTo(9, 20);
        break;
    case Glyph::AddCircle:
        s.addEllipse(QPointF(12, 12), 9, 9);
        s.moveTo(12, 7.5);
        s.lineTo(12, 16.5);
        s.moveTo(7.5, 12);
        s.lineTo(16.5, 12);
        break;
    default: return std::nullopt;
    }
    return paths;
}

} // namespace nimbral
