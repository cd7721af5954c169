/*
 * Builds three glyphs from strokes alone, one helper for each, and returns nullopt for any other
 * glyph.
 */
#include "presentation/widgets/controls/settings_glyph_paths.h"

namespace nimbral {

namespace {

// A screen with "CC": two open arcs inside a rounded box.
PaneGlyphPaths closedCaption() {
    PaneGlyphPaths paths;
    paths.stroke.addRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
    // Each letter is 4.5 units wide, so the two span 6 to 10.5 and 12.5 to 17. The curves run from
    // the upper end round the left side to the lower end, leaving the right side open between y =
    // 10 and 14.
    for (double left : {6.0, 12.5}) {
        paths.stroke.moveTo(left + 4.5, 10);
        paths.stroke.quadTo(left + 3.5, 9, left + 2.5, 9);
        paths.stroke.quadTo(left, 9, left, 12);
        paths.stroke.quadTo(left, 15, left + 2.5, 15);
        paths.stroke.quadTo(left + 3.5, 15, left + 4.5, 14);
    }
    return paths;
}

// A large and a small letter T side by side.
PaneGlyphPaths textSize() {
    PaneGlyphPaths paths;
    paths.stroke.moveTo(3, 5);
    paths.stroke.lineTo(14, 5);
    paths.stroke.moveTo(8.5, 5);
    paths.stroke.lineTo(8.5, 19);
    paths.stroke.moveTo(13.5, 11);
    paths.stroke.lineTo(21, 11);
    // The stem stands in the middle of its bar, (13.5 + 21) / 2 = 17.25, and ends at y = 19 like
    // the large one, so both letters share a baseline.
    paths.stroke.moveTo(17.25, 11);
    paths.stroke.lineTo(17.25, 19);
    return paths;
}

// A sheet with a folded corner and three lines of text.
PaneGlyphPaths document() {
    PaneGlyphPaths paths;
    paths.stroke.moveTo(14, 3);
    paths.stroke.lineTo(6.5, 3);
    paths.stroke.quadTo(5, 3, 5, 4.5);
    paths.stroke.lineTo(5, 19.5);
    paths.stroke.quadTo(5, 21, 6.5, 21);
    paths.stroke.lineTo(17.5, 21);
    paths.stroke.quadTo(19, 21, 19, 19.5);
    paths.stroke.lineTo(19, 8);
    // Closing the outline draws the slanted edge from (19, 8) back to (14, 3); the flap is then a
    // separate subpath.
    paths.stroke.closeSubpath();
    paths.stroke.moveTo(14, 3);
    paths.stroke.lineTo(14, 8);
    paths.stroke.lineTo(19, 8);
    for (double y : {12.0, 15.0, 18.0}) {
        paths.stroke.moveTo(8.5, y);
        paths.stroke.lineTo(y == 18.0 ? 12.5 : 15.5, y);
    }
    return paths;
}

} // namespace

std::optional<PaneGlyphPaths> settingsGlyphPaths(GlyphItem::Glyph glyph) {
    switch (glyph) {
    case GlyphItem::Glyph::ClosedCaption: return closedCaption();
    case GlyphItem::Glyph::TextSize: return textSize();
    case GlyphItem::Glyph::Document: return document();
    default: return std::nullopt;
    }
}

} // namespace nimbral
