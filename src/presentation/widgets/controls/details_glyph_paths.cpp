/*
 * Builds line-drawn glyphs as painter paths in the 24 by 24 square that GlyphItem scales to its
 * size. Each helper returns an outline to be stroked, and the switch at the end pairs it with a
 * fill path, which is empty except for the surround sound glyph.
 */
#include "presentation/widgets/controls/details_glyph_paths.h"

#include <QPolygonF>

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

// Joins the points in order and leaves the shape open. A closed shape has to repeat its first
// point at the end, as the upper sheet of layers() does.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    return path;
}

QPainterPath replay() {
    QPainterPath path;
    const QRectF circle(5, 6, 14, 14);
    // Qt counts angles anticlockwise from three o'clock, so the negative sweep runs clockwise from
    // 110 to -190 degrees, the same as 170. That leaves a 60 degree gap at the upper left, and the
    // middle point of the arrowhead, (9.6, 6.4), lies where the arc starts.
    path.arcMoveTo(circle, 110);
    path.arcTo(circle, 110, -300);
    path.addPath(polyline({{12.6, 3.6}, {9.6, 6.4}, {12.6, 9.2}}));
    return path;
}

QPainterPath schedule() {
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), 9, 9);
    path.addPath(polyline({{12, 7}, {12, 12}, {15.5, 14.2}}));
    return path;
}

QPainterPath layers() {
    QPainterPath path = polyline({{12, 3.5}, {20.5, 8.5}, {12, 13.5}, {3.5, 8.5}, {12, 3.5}});
    path.addPath(polyline({{3.5, 13.5}, {12, 18.5}, {20.5, 13.5}}));
    return path;
}

QPainterPath videocam() {
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 6.5, 13, 11), 2, 2);
    path.addPath(polyline({{15.5, 10}, {21.5, 7}, {21.5, 17}, {15.5, 14}}));
    return path;
}

QPainterPath highDefinition() {
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 5, 19, 14), 2.5, 2.5);
    path.addPath(polyline({{6.5, 9}, {6.5, 15}}));
    path.addPath(polyline({{10.2, 9}, {10.2, 15}}));
    path.addPath(polyline({{6.5, 12}, {10.2, 12}}));
    path.moveTo(13.6, 9);
    path.lineTo(13.6, 15);
    path.lineTo(15.4, 15);
    // Both control points sit 3 to the right of the stem side, so the curve bulges to x = 17.65 at
    // mid-height and forms the bowl of the D.
    path.cubicTo(18.4, 15, 18.4, 9, 15.4, 9);
    path.closeSubpath();
    return path;
}

QPainterPath memory() {
    QPainterPath path;
    path.addRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
    // Each value places one pin on all four sides, touching the body's edges at 6 and 18.
    for (const double at : {9.5, 14.5}) {
        path.addPath(polyline({{at, 2.5}, {at, 6}}));
        path.addPath(polyline({{at, 18}, {at, 21.5}}));
        path.addPath(polyline({{2.5, at}, {6, at}}));
        path.addPath(polyline({{18, at}, {21.5, at}}));
    }
    return path;
}

QPainterPath surroundOutline() {
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 4.5, 19, 15), 2.5, 2.5);
    const QRectF ring(7, 7, 10, 10);
    // Two quarter arcs of one circle, centred on its left (135 to 225 degrees) and right (-45 to
    // 45). arcMoveTo lifts the pen between them; without it arcTo would draw a connecting line.
    path.arcMoveTo(ring, 135);
    path.arcTo(ring, 135, 90);
    path.arcMoveTo(ring, -45);
    path.arcTo(ring, -45, 90);
    return path;
}

QPainterPath speed() {
    QPainterPath path;
    const QRectF dial(3.5, 5.5, 17, 17);
    // Sweeps clockwise from 210 to -30 degrees, which leaves the lower 120 degrees open. The
    // needle starts at the dial's centre, (12, 14).
    path.arcMoveTo(dial, 210);
    path.arcTo(dial, 210, -240);
    path.addPath(polyline({{12, 14}, {16, 9.5}}));
    return path;
}

} // namespace

std::optional<PaneGlyphPaths> detailsGlyphPaths(GlyphItem::Glyph glyph) {
    switch (glyph) {
    case Glyph::Replay: return PaneGlyphPaths{replay(), {}};
    case Glyph::Schedule: return PaneGlyphPaths{schedule(), {}};
    case Glyph::Layers: return PaneGlyphPaths{layers(), {}};
    case Glyph::ChevronBack: return PaneGlyphPaths{polyline({{15, 5}, {8, 12}, {15, 19}}), {}};
    case Glyph::ChevronUp: return PaneGlyphPaths{polyline({{5, 15}, {12, 8}, {19, 15}}), {}};
    case Glyph::ChevronDown: return PaneGlyphPaths{polyline({{5, 9}, {12, 16}, {19, 9}}), {}};
    case Glyph::Videocam: return PaneGlyphPaths{videocam(), {}};
    case Glyph::HighDefinition: return PaneGlyphPaths{highDefinition(), {}};
    case Glyph::Memory: return PaneGlyphPaths{memory(), {}};
    case Glyph::SurroundSound: {
        // The dot goes in the fill path so that it is painted solid, while the arcs around it stay
        // lines.
        QPainterPath dot;
        dot.addEllipse(QPointF(12, 12), 2, 2);
        return PaneGlyphPaths{surroundOutline(), dot};
    }
    case Glyph::Speed: return PaneGlyphPaths{speed(), {}};
    // No value tells GlyphItem to try the next set of glyphs.
    default: return std::nullopt;
    }
}

} // namespace nimbral
