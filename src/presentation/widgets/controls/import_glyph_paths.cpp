/*
 * Maps six glyphs to paths made afresh on each call and returns nullopt for the others, with one
 * helper for each shape and a flag that lets the two eye glyphs share theirs.
 */
#include "presentation/widgets/controls/import_glyph_paths.h"

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

PaneGlyphPaths playlist() {
    PaneGlyphPaths paths;
    for (double y : {6.0, 11.0, 16.0}) {
        paths.stroke.moveTo(3.5, y);
        // The first two lines run to x = 16, but the one at y = 16 stops at 11 to stay clear of
        // the triangle, whose left edge is at 14.5.
        paths.stroke.lineTo(y < 16 ? 16 : 11, y);
    }
    paths.fill.moveTo(14.5, 14);
    paths.fill.lineTo(21, 17.5);
    paths.fill.lineTo(14.5, 21);
    paths.fill.closeSubpath();
    return paths;
}

PaneGlyphPaths eye(bool crossed) {
    PaneGlyphPaths paths;
    paths.stroke.moveTo(2.5, 12);
    // The control points only pull the lids: the upper one peaks at 12 - 0.75 * 5.5 = 7.875, which
    // still clears the ring's top at y = 9.
    paths.stroke.cubicTo(5.5, 6.5, 18.5, 6.5, 21.5, 12);
    paths.stroke.cubicTo(18.5, 17.5, 5.5, 17.5, 2.5, 12);
    paths.stroke.addEllipse(QPointF(12, 12), 3, 3);
    if (crossed) {
        paths.stroke.moveTo(4, 4);
        paths.stroke.lineTo(20, 20);
    }
    return paths;
}

PaneGlyphPaths sparkle() {
    PaneGlyphPaths paths;
    // Two four-pointed stars, centred on (10, 10) and (17.5, 17.5). Each outline ends on its
    // starting point, so it encloses its area without closeSubpath.
    paths.fill.moveTo(10, 3);
    paths.fill.cubicTo(10.8, 8, 12, 9.2, 17, 10);
    paths.fill.cubicTo(12, 10.8, 10.8, 12, 10, 17);
    paths.fill.cubicTo(9.2, 12, 8, 10.8, 3, 10);
    paths.fill.cubicTo(8, 9.2, 9.2, 8, 10, 3);
    paths.fill.moveTo(17.5, 14);
    paths.fill.cubicTo(17.9, 16.4, 18.6, 17.1, 21, 17.5);
    paths.fill.cubicTo(18.6, 17.9, 17.9, 18.6, 17.5, 21);
    paths.fill.cubicTo(17.1, 18.6, 16.4, 17.9, 14, 17.5);
    paths.fill.cubicTo(16.4, 17.1, 17.1, 16.4, 17.5, 14);
    return paths;
}

PaneGlyphPaths download() {
    PaneGlyphPaths paths;
    paths.stroke.moveTo(12, 3.5);
    paths.stroke.lineTo(12, 15);
    paths.stroke.moveTo(7, 10.5);
    paths.stroke.lineTo(12, 15.5);
    paths.stroke.lineTo(17, 10.5);
    paths.stroke.moveTo(4, 16.5);
    paths.stroke.lineTo(4, 20);
    paths.stroke.lineTo(20, 20);
    paths.stroke.lineTo(20, 16.5);
    return paths;
}

PaneGlyphPaths login() {
    PaneGlyphPaths paths;
    paths.stroke.moveTo(13, 4);
    paths.stroke.lineTo(19.5, 4);
    paths.stroke.lineTo(19.5, 20);
    paths.stroke.lineTo(13, 20);
    paths.stroke.moveTo(3.5, 12);
    paths.stroke.lineTo(14, 12);
    paths.stroke.moveTo(10, 8);
    paths.stroke.lineTo(14, 12);
    paths.stroke.lineTo(10, 16);
    return paths;
}

} // namespace

std::optional<PaneGlyphPaths> importGlyphPaths(Glyph glyph) {
    switch (glyph) {
    case Glyph::Playlist: return playlist();
    case Glyph::Eye: return eye(false);
    case Glyph::EyeOff: return eye(true);
    case Glyph::Sparkle: return sparkle();
    case Glyph::Download: return download();
    case Glyph::Login: return login();
    default: return std::nullopt;
    }
}

} // namespace nimbral
