/*
 * Builds the paths of the glyphs in its switch, with outlines going to the stroke path and solid
 * areas to the fill path. Two helpers serve the shapes that repeat: the cloud, which both cloud
 * glyphs extend with their own marks, and the corner squares of the code glyph. A glyph without a
 * case gives nullopt, so a new one needs its own case here to be drawn from this function.
 */
#include "presentation/widgets/controls/shell_glyph_paths.h"

#include <cmath>
#include <numbers>

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

QPainterPath cloud() {
    QPainterPath path;
    path.moveTo(7, 18.5);
    path.cubicTo(3.6, 18.5, 2.5, 15.2, 3.6, 13.2);
    path.cubicTo(4.4, 11.7, 6, 11.1, 7.2, 11.3);
    path.cubicTo(7.8, 7.9, 10.3, 5.8, 13, 5.8);
    path.cubicTo(16.4, 5.8, 18.6, 8.4, 18.8, 11.3);
    path.cubicTo(20.8, 11.5, 22, 13.3, 21.8, 15.1);
    path.cubicTo(21.6, 16.9, 20.2, 18.5, 18, 18.5);
    // The curves begin and end at y = 18.5, so closing the path draws the flat base from x = 18
    // back to 7.
    path.closeSubpath();
    return path;
}

// The solid square sits 2 units in from each side of the outlined one. Both paths must belong to
// the same glyph, as each takes half of the mark.
void addFinder(QPainterPath &stroke, QPainterPath &fill, double x, double y) {
    stroke.addRect(QRectF(x, y, 6, 6));
    fill.addRect(QRectF(x + 2, y + 2, 2, 2));
}

} // namespace

std::optional<PaneGlyphPaths> shellGlyphPaths(Glyph glyph) {
    PaneGlyphPaths paths;
    QPainterPath &s = paths.stroke;
    QPainterPath &f = paths.fill;
    switch (glyph) {
    case Glyph::Home:
        s.moveTo(3.5, 11.5);
        s.lineTo(12, 4);
        s.lineTo(20.5, 11.5);
        s.moveTo(6, 9.5);
        s.lineTo(6, 20);
        s.lineTo(10, 20);
        s.lineTo(10, 14.5);
        s.lineTo(14, 14.5);
        s.lineTo(14, 20);
        s.lineTo(18, 20);
        s.lineTo(18, 9.5);
        break;
    case Glyph::CloudSync:
        s = cloud();
        s.moveTo(9.5, 13);
        // The arc's box has its left end at (9.5, 13), the current point, so no stray line joins
        // them; the sweep runs 150 degrees clockwise over the top.
        s.arcTo(QRectF(9.5, 10, 6, 6), 180, -150);
        s.moveTo(15, 15.5);
        s.lineTo(15.6, 13.2);
        s.lineTo(13.4, 12.6);
        break;
    case Glyph::CloudOff:
        s = cloud();
        s.moveTo(3.5, 3.5);
        s.lineTo(20.5, 20.5);
        break;
    case Glyph::QrCode:
        addFinder(s, f, 3.5, 3.5);
        addFinder(s, f, 14.5, 3.5);
        addFinder(s, f, 3.5, 14.5);
        // Four solid squares take the fourth corner and span 14.5 to 20.5 both ways, the same
        // extent as a corner mark.
        f.addRect(QRectF(14.5, 14.5, 2.5, 2.5));
        f.addRect(QRectF(18, 18, 2.5, 2.5));
        f.addRect(QRectF(18, 14.5, 2.5, 2.5));
        f.addRect(QRectF(14.5, 18, 2.5, 2.5));
        break;
    case Glyph::ManageSearch:
        s.moveTo(3, 6.5);
        s.lineTo(9, 6.5);
        // The middle line is the shortest because the lens reaches furthest left near this height,
        // to x = 10.
        s.moveTo(3, 11.5);
        s.lineTo(7, 11.5);
        s.moveTo(3, 16.5);
        s.lineTo(8, 16.5);
        s.addEllipse(QPointF(14.5, 11), 4.5, 4.5);
        s.moveTo(17.8, 14.3);
        s.lineTo(21, 17.5);
        break;
    case Glyph::Tune:
        s.moveTo(3.5, 7);
        s.lineTo(20.5, 7);
        s.moveTo(3.5, 12);
        s.lineTo(20.5, 12);
        s.moveTo(3.5, 17);
        s.lineTo(20.5, 17);
        f.addEllipse(QPointF(15, 7), 2.4, 2.4);
        f.addEllipse(QPointF(8, 12), 2.4, 2.4);
        f.addEllipse(QPointF(13, 17), 2.4, 2.4);
        break;
    case Glyph::ArrowDropDown:
        f.moveTo(7, 10);
        f.lineTo(17, 10);
        f.lineTo(12, 15);
        f.closeSubpath();
        break;
    case Glyph::Language:
        s.addEllipse(QPointF(12, 12), 9, 9);
        s.addEllipse(QRectF(8, 3, 8, 18));
        // At this height the circle is at about x = 3.5 and 20.5, so the line reaches slightly
        // past it on both sides and leaves no gap.
        s.moveTo(3.3, 9);
        s.lineTo(20.7, 9);
        s.moveTo(3.3, 15);
        s.lineTo(20.7, 15);
        break;
    case Glyph::Settings: {
        // A cog: eight teeth on a ring around the hub.
        for (int i = 0; i < 8; ++i) {
            const double angle = i * std::numbers::pi / 4;
            // Each tooth starts at 6.2, the radius of the ring added below, so it joins the ring
            // without a gap, and ends at 8.8. The step is 45 degrees.
            s.moveTo(12 + 6.2 * std::cos(angle), 12 + 6.2 * std::sin(angle));
            s.lineTo(12 + 8.8 * std::cos(angle), 12 + 8.8 * std::sin(angle));
        }
        s.addEllipse(QPointF(12, 12), 6.2, 6.2);
        s.addEllipse(QPointF(12, 12), 2.6, 2.6);
        break;
    }
    case Glyph::Server:
        s.addRoundedRect(QRectF(3.5, 4, 17, 7), 1.5, 1.5);
        s.addRoundedRect(QRectF(3.5, 13, 17, 7), 1.5, 1.5);
        f.addEllipse(QPointF(7.3, 7.5), 1.2, 1.2);
        f.addEllipse(QPointF(7.3, 16.5), 1.2, 1.2);
        break;
    case Glyph::FolderOpen:
        s.moveTo(3, 18.5);
        s.lineTo(3, 5.5);
        s.lineTo(9.5, 5.5);
        s.lineTo(11.5, 7.5);
        s.lineTo(19, 7.5);
        s.lineTo(19, 10);
        // A new subpath for the front flap: closeSubpath then closes the flap alone, and the back
        // of the folder stays open where it meets the flap's top edge at (19, 10).
        s.moveTo(3, 18.5);
        s.lineTo(6, 10);
        s.lineTo(21.5, 10);
        s.lineTo(18.5, 18.5);
        s.closeSubpath();
        break;
    case Glyph::Bolt:
        s.moveTo(13.5, 2.5);
        s.lineTo(5.5, 13.5);
        s.lineTo(11.5, 13.5);
        s.lineTo(10.5, 21.5);
        s.lineTo(18.5, 10.5);
        s.lineTo(12.5, 10.5);
        s.closeSubpath();
        break;
    case Glyph::Edit:
        s.moveTo(4, 20);
        s.lineTo(4.8, 15.8);
        s.lineTo(15.5, 5.1);
        s.lineTo(18.9, 8.5);
        s.lineTo(8.2, 19.2);
        s.closeSubpath();
        // Both ends of this line lie on the long edges of the pencil, where x + y is 20.6 and
        // 27.4; move them along with the body.
        s.moveTo(13.3, 7.3);
        s.lineTo(16.7, 10.7);
        break;
    case Glyph::Delete:
        s.moveTo(4, 6.5);
        s.lineTo(20, 6.5);
        s.moveTo(9.5, 6.5);
        s.lineTo(9.5, 4);
        s.lineTo(14.5, 4);
        s.lineTo(14.5, 6.5);
        s.moveTo(6, 6.5);
        s.lineTo(7, 20);
        s.lineTo(17, 20);
        s.lineTo(18, 6.5);
        s.moveTo(10, 10.5);
        s.lineTo(10, 16);
        s.moveTo(14, 10.5);
        s.lineTo(14, 16);
        break;
    case Glyph::PlayCircle:
        s.addEllipse(QPointF(12, 12), 9, 9);
        // The triangle's centroid is at x = (10 + 16 + 10) / 3 = 12, so it looks centred in the
        // ring although its box is not.
        f.moveTo(10, 8.2);
        f.lineTo(16, 12);
        f.lineTo(10, 15.8);
        f.closeSubpath();
        break;
    case Glyph::Warning:
        s.moveTo(12, 3.5);
        s.lineTo(21.5, 20);
        s.lineTo(2.5, 20);
        s.closeSubpath();
        s.moveTo(12, 9.5);
        s.lineTo(12, 14);
        f.addEllipse(QPointF(12, 17), 1.2, 1.2);
        break;
    case Glyph::RadioChecked:
        // The same ring radius as in the unchecked glyph keeps the outline still when the state
        // changes.
        s.addEllipse(QPointF(12, 12), 8.5, 8.5);
        f.addEllipse(QPointF(12, 12), 4.2, 4.2);
        break;
    case Glyph::RadioUnchecked: s.addEllipse(QPointF(12, 12), 8.5, 8.5); break;
    default: return std::nullopt;
    }
    return paths;
}

} // namespace nimbral
