/*
 * Builds the paths of the glyphs in its switch and returns nullopt for the rest. Helpers supply
 * the shapes that several glyphs share, so a plain glyph and its filled or struck-out variant keep
 * the same outline. Simpler shapes are drawn straight into the stroke and fill paths of the
 * result.
 */
#include "presentation/widgets/controls/pane_glyph_paths.h"

#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace nimbral {

namespace {

using Glyph = GlyphItem::Glyph;

QPolygonF starPolygon() {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 9.5 : 4.2;
        // Steps of 36 degrees from -90; y grows downwards, so the first point is the top one, (12,
        // 3.3). Even points take the outer radius and odd ones the inner.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        points << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
    }
    // addPolygon leaves its subpath open, so the first point is repeated to get the last edge
    // stroked.
    points << points.first();
    return points;
}

QPainterPath television() {
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
    path.moveTo(8, 2.8);
    path.lineTo(12, 7);
    path.lineTo(16, 2.8);
    return path;
}

QPainterPath folder() {
    QPainterPath path;
    path.moveTo(3, 6.5);
    path.lineTo(9.5, 6.5);
    path.lineTo(11.5, 8.5);
    path.lineTo(21, 8.5);
    path.lineTo(21, 19);
    path.lineTo(3, 19);
    path.closeSubpath();
    return path;
}

QPainterPath shield() {
    QPainterPath path;
    path.moveTo(12, 2.8);
    path.lineTo(19.5, 5.8);
    path.lineTo(19.5, 11.5);
    path.cubicTo(19.5, 16.3, 16.2, 19.6, 12, 21.2);
    path.cubicTo(7.8, 19.6, 4.5, 16.3, 4.5, 11.5);
    path.lineTo(4.5, 5.8);
    path.closeSubpath();
    return path;
}

QPainterPath padlock(bool open) {
    QPainterPath path;
    path.addRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    path.moveTo(8, 11);
    path.lineTo(8, 7.5);
    // The negative sweep runs clockwise, from (8, 7.5) over the top to (16, 7.5). The open lock
    // ends there, 3.5 units above the body.
    path.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    if (!open) path.lineTo(16, 11);
    return path;
}

void slash(QPainterPath &path) {
    path.moveTo(3.5, 3.5);
    path.lineTo(20.5, 20.5);
}

} // namespace

std::optional<PaneGlyphPaths> paneGlyphPaths(Glyph glyph) {
    PaneGlyphPaths paths;
    QPainterPath &s = paths.stroke;
    QPainterPath &f = paths.fill;
    switch (glyph) {
    case Glyph::Star: s.addPolygon(starPolygon()); break;
    case Glyph::StarFilled:
        s.addPolygon(starPolygon());
        f.addPolygon(starPolygon());
        break;
    case Glyph::TelevisionOff:
        // The assignment replaces the whole path, so the slash has to be added after it.
        s = television();
        slash(s);
        break;
    case Glyph::History:
        s.moveTo(4.2, 12);
        // The arc starts exactly at the current point, the left end of its box, so no joining line
        // appears. It covers 300 degrees clockwise and leaves a gap at the lower left; the hands
        // below meet at its centre, (12.7, 12).
        s.arcTo(QRectF(4.2, 3.5, 17, 17), 180, -300);
        s.moveTo(2, 9.5);
        s.lineTo(4.2, 12);
        s.lineTo(6.8, 9.8);
        s.moveTo(12.7, 8);
        s.lineTo(12.7, 12);
        s.lineTo(15.5, 14);
        break;
    case Glyph::HelpCircle:
        s.addEllipse(QPointF(12, 12), 9, 9);
        s.moveTo(9.3, 9.6);
        s.cubicTo(9.3, 7.9, 10.6, 7, 12, 7);
        s.cubicTo(13.6, 7, 14.8, 8, 14.8, 9.5);
        s.cubicTo(14.8, 11.6, 12, 11.6, 12, 13.8);
        f.addEllipse(QPointF(12, 17), 1.3, 1.3);
        break;
    case Glyph::Folder: s = folder(); break;
    case Glyph::FolderOff:
        s = folder();
        slash(s);
        break;
    case Glyph::LockClosed: s = padlock(false); break;
    case Glyph::LockOpen: s = padlock(true); break;
    case Glyph::Shield: s = shield(); break;
    case Glyph::ShieldFilled:
        s = shield();
        f = shield();
        break;
    case Glyph::PhotoSize:
        s.addRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        s.moveTo(6.5, 16);
        s.lineTo(10, 11.5);
        s.lineTo(12.8, 14.5);
        s.lineTo(14.8, 12.5);
        s.lineTo(17.5, 16);
        f.addEllipse(QPointF(16, 9.3), 1.4, 1.4);
        break;
    case Glyph::Sort:
        s.moveTo(4, 7);
        s.lineTo(20, 7);
        s.moveTo(4, 12);
        s.lineTo(15, 12);
        s.moveTo(4, 17);
        s.lineTo(10, 17);
        break;
    case Glyph::Link:
        // A radius of half the height gives each link fully round ends.
        s.addRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
        s.addRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
        s.moveTo(8, 12);
        s.lineTo(16, 12);
        break;
    default: return std::nullopt;
    }
    return paths;
}

} // namespace nimbral
