/*
 * Builds the stroke outlines of three glyphs and picks one by its enum value. Each builder returns
 * a fresh set of paths, drawn in fixed coordinates around the point (12, 12); a glyph not drawn
 * here gives nullopt, which the caller must handle.
 */
#include "presentation/widgets/controls/trailer_glyph_paths.h"

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

PaneGlyphPaths block() {
    PaneGlyphPaths paths;
    paths.stroke.addEllipse(QPointF(12, 12), 8.5, 8.5);
    // The slash ends about 8.49 from the centre, so it meets the ring of radius 8.5 without
    // crossing it.
    paths.stroke.moveTo(6, 6);
    paths.stroke.lineTo(18, 18);
    return paths;
}

PaneGlyphPaths extensionOff() {
    PaneGlyphPaths paths;
    // A puzzle piece: a square body with a knob on top and one on the right.
    paths.stroke.moveTo(5, 8);
    paths.stroke.lineTo(9.5, 8);
    // The control points lie at y = 4, but the curve itself peaks at y = 5.
    paths.stroke.cubicTo(9.5, 4, 14.5, 4, 14.5, 8);
    paths.stroke.lineTo(17, 8);
    paths.stroke.lineTo(17, 10.5);
    paths.stroke.cubicTo(21, 10.5, 21, 15.5, 17, 15.5);
    paths.stroke.lineTo(17, 19);
    paths.stroke.lineTo(5, 19);
    paths.stroke.closeSubpath();
    paths.stroke.moveTo(3, 3);
    paths.stroke.lineTo(21, 21);
    return paths;
}

PaneGlyphPaths openInNew() {
    PaneGlyphPaths paths;
    paths.stroke.moveTo(11, 5);
    paths.stroke.lineTo(5, 5);
    paths.stroke.lineTo(5, 19);
    paths.stroke.lineTo(19, 19);
    paths.stroke.lineTo(19, 13);
    paths.stroke.moveTo(14, 4.5);
    paths.stroke.lineTo(19.5, 4.5);
    paths.stroke.lineTo(19.5, 10);
    // Back to the corner, as the arrow's shaft starts there and not where its head ended.
    paths.stroke.moveTo(19.5, 4.5);
    paths.stroke.lineTo(11.5, 12.5);
    return paths;
}

} // namespace

std::optional<PaneGlyphPaths> trailerGlyphPaths(GlyphItem::Glyph glyph) {
    switch (glyph) {
    case Glyph::Block: return block();
    case Glyph::ExtensionOff: return extensionOff();
    case Glyph::OpenInNew: return openInNew();
    default: return std::nullopt;
    }
}

} // namespace nimbral
