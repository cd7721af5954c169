/*
 * Builds the paths of the glyphs in its switch, some from strokes, some from filled areas and some
 * from both. A glyph without a case gives nullopt instead of an empty result. The paths are local
 * to the call, so nothing is kept between calls.
 */
#include "presentation/widgets/controls/search_glyph_paths.h"

namespace nimbral {
namespace {

using Glyph = GlyphItem::Glyph;

void addRoundedBox(QPainterPath &path, double x, double y, double w, double h, double r) {
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
}

} // namespace

std::optional<SearchGlyphPaths> searchGlyphPaths(Glyph glyph) {
    SearchGlyphPaths p;
    switch (glyph) {
    case Glyph::Grid:
        // Two by two cells of 6.5 units: they span 4 to 10.5 and 13.5 to 20, which leaves a gap of
        // 3 and centres the grid on 12.
        for (double x : {4.0, 13.5})
            for (double y : {4.0, 13.5})
                addRoundedBox(p.stroke, x, y, 6.5, 6.5, 1.5);
        break;
    case Glyph::Television:
        addRoundedBox(p.stroke, 3, 6.5, 18, 12.5, 2);
        p.stroke.moveTo(8.5, 2.5);
        p.stroke.lineTo(12, 6.5);
        p.stroke.lineTo(15.5, 2.5);
        break;
    case Glyph::Film:
        addRoundedBox(p.stroke, 4, 3.5, 16, 17, 2);
        p.stroke.moveTo(8, 3.5);
        p.stroke.lineTo(8, 20.5);
        p.stroke.moveTo(16, 3.5);
        p.stroke.lineTo(16, 20.5);
        for (double y : {8.0, 12.0, 16.0}) {
            p.stroke.moveTo(4, y);
            p.stroke.lineTo(8, y);
            p.stroke.moveTo(16, y);
            p.stroke.lineTo(20, y);
        }
        break;
    case Glyph::VideoCollection:
        addRoundedBox(p.stroke, 7, 7, 14, 13, 2);
        // Only the left and top edges of the rear sheet are drawn, since the front box would cover
        // the rest; quadTo rounds the corner between them.
        p.stroke.moveTo(3, 16.5);
        p.stroke.lineTo(3, 5);
        p.stroke.quadTo(3, 3, 5, 3);
        p.stroke.lineTo(16.5, 3);
        p.fill.moveTo(12, 10.5);
        p.fill.lineTo(16.5, 13.5);
        p.fill.lineTo(12, 16.5);
        p.fill.closeSubpath();
        break;
    case Glyph::SearchOff:
        p.stroke.addEllipse(QPointF(10, 10), 6, 6);
        // The handle starts about 6.4 units from the lens centre, just outside the ring of radius
        // 6.
        p.stroke.moveTo(14.5, 14.5);
        p.stroke.lineTo(20, 20);
        p.stroke.moveTo(7.5, 7.5);
        p.stroke.lineTo(12.5, 12.5);
        p.stroke.moveTo(12.5, 7.5);
        p.stroke.lineTo(7.5, 12.5);
        break;
    case Glyph::Explore:
        p.stroke.addEllipse(QPointF(12, 12), 9, 9);
        // The needle's corners mirror each other through (12, 12), which keeps it centred in the
        // ring.
        p.fill.moveTo(15.5, 8.5);
        p.fill.lineTo(13.5, 13.5);
        p.fill.lineTo(8.5, 15.5);
        p.fill.lineTo(10.5, 10.5);
        p.fill.closeSubpath();
        break;
    case Glyph::Keyboard:
        addRoundedBox(p.stroke, 2.5, 6, 19, 12, 2);
        // The added 0.75 centres the key columns on the box: they land at 6.75, 10.25, 13.75 and
        // 17.25, whose middle is 12.
        for (double x : {6.0, 9.5, 13.0, 16.5})
            for (double y : {9.5, 12.5})
                p.fill.addEllipse(QPointF(x + 0.75, y), 0.95, 0.95);
        p.stroke.moveTo(8, 15.5);
        p.stroke.lineTo(16, 15.5);
        break;
    case Glyph::PlayArrow:
        p.fill.moveTo(8, 5);
        p.fill.lineTo(19, 12);
        p.fill.lineTo(8, 19);
        p.fill.closeSubpath();
        break;
    case Glyph::ChevronForward:
        p.stroke.moveTo(9.5, 6);
        p.stroke.lineTo(15.5, 12);
        p.stroke.lineTo(9.5, 18);
        break;
    default: return std::nullopt;
    }
    return p;
}

} // namespace nimbral
