#include "presentation/widgets/controls/guide_glyph_paths.h"

namespace nimbral {

namespace {

// Four level bars standing on one baseline.
PaneGlyphPaths equalizer() {
    PaneGlyphPaths paths;
    const double tops[] = {11, 5, 9, 13.5};
    double x = 5;
    for (double top : tops) {
        paths.stroke.moveTo(x, 19);
        paths.stroke.lineTo(x, top);
        x += 14.0 / 3;
    }
    return paths;
}

// A dot in the lower left corner with two quarter waves spreading from it.
PaneGlyphPaths feed() {
    PaneGlyphPaths paths;
    const QPointF corner(5, 19);
    for (double radius : {7.0, 13.5}) {
        const QRectF box(corner.x() - radius, corner.y() - radius, 2 * radius, 2 * radius);
        paths.stroke.arcMoveTo(box, 90);
        paths.stroke.arcTo(box, 90, -90);
    }
    paths.fill.addEllipse(QPointF(6.2, 17.8), 2.2, 2.2);
    return paths;
}

// A chart of three bars in a rounded frame.
PaneGlyphPaths analytics() {
    PaneGlyphPaths paths;
    paths.stroke.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 2.5, 2.5);
    const double bars[][2] = {{8, 12.5}, {12, 8}, {16, 11}};
    for (const auto &[x, top] : bars) {
        paths.stroke.moveTo(x, 16.5);
        paths.stroke.lineTo(x, top);
    }
    return paths;
}

// A ring with a dot at its centre and a tick at each side: where you are.
PaneGlyphPaths myLocation() {
    PaneGlyphPaths paths;
    paths.stroke.addEllipse(QPointF(12, 12), 6.5, 6.5);
    paths.stroke.moveTo(12, 2);
    paths.stroke.lineTo(12, 5.5);
    paths.stroke.moveTo(12, 18.5);
    paths.stroke.lineTo(12, 22);
    paths.stroke.moveTo(2, 12);
    paths.stroke.lineTo(5.5, 12);
    paths.stroke.moveTo(18.5, 12);
    paths.stroke.lineTo(22, 12);
    paths.fill.addEllipse(QPointF(12, 12), 2.6, 2.6);
    return paths;
}

} // namespace

std::optional<PaneGlyphPaths> guideGlyphPaths(GlyphItem::Glyph glyph) {
    switch (glyph) {
    case GlyphItem::Glyph::Equalizer: return equalizer();
    case GlyphItem::Glyph::Feed: return feed();
    case GlyphItem::Glyph::Analytics: return analytics();
    case GlyphItem::Glyph::MyLocation: return myLocation();
    default: return std::nullopt;
    }
}

} // namespace nimbral
