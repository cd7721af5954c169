/*
 * Paints one glyph in one colour, from coordinates in a 24 by 24 square that are scaled to fit the
 * item and centred in it. The glyph is looked up in the search set first, then in the other sets
 * in a fixed order, and last in the switch inside paint(). Glyphs from the sets have a stroked and
 * a filled part; those of the switch are only stroked. The setters store a value and request a
 * repaint, so all drawing happens in paint().
 */
#include "presentation/widgets/controls/glyph_item.h"

#include "presentation/widgets/controls/account_glyph_paths.h"
#include "presentation/widgets/controls/details_glyph_paths.h"
#include "presentation/widgets/controls/guide_glyph_paths.h"
#include "presentation/widgets/controls/home_glyph_paths.h"
#include "presentation/widgets/controls/import_glyph_paths.h"
#include "presentation/widgets/controls/pane_glyph_paths.h"
#include "presentation/widgets/controls/search_glyph_paths.h"
#include "presentation/widgets/controls/settings_glyph_paths.h"
#include "presentation/widgets/controls/shell_glyph_paths.h"
#include "presentation/widgets/controls/trailer_glyph_paths.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace nimbral {

GlyphItem::GlyphItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The natural size equals the drawing square, so an item left at it is painted at scale 1.
    setImplicitSize(24, 24);
}

void GlyphItem::setGlyph(Glyph glyph) {
    // Setting the same glyph again neither repaints nor signals.
    if (glyph == m_glyph) return;
    m_glyph = glyph;
    update();
    emit glyphChanged();
}

void GlyphItem::setColor(const QColor &color) {
    if (color == m_color) return;
    m_color = color;
    update();
    emit colorChanged();
}

void GlyphItem::paint(QPainter *painter) {
    const double side = std::min(width(), height());
    // An item with no width or height yet would give a scale of 0, so nothing is drawn.
    if (m_glyph == Glyph::None || side <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The offset is in item units, so it has to come before the scaling. An item of 48 by 30 has
    // side 30: the drawing moves right by 9 and is scaled by 1.25.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    // The pen is scaled with the drawing, so the line keeps its proportion: 2.4 wide at side 24
    // and 4.8 at side 48. The round caps reach 1.2 beyond the end points, which is why shapes keep
    // some distance from the edges of the square.
    painter->setPen(QPen(m_color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Outlines stay hollow: with a brush, drawPath would also fill the area they enclose.
    painter->setBrush(Qt::NoBrush);
    if (const std::optional<SearchGlyphPaths> search = searchGlyphPaths(m_glyph)) {
        painter->drawPath(search->stroke);
        // The filled part is drawn without a pen, as an outline would make it 1.2 larger on each
        // side.
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPath(search->fill);
        return;
    }
    // The first set that knows the glyph wins and the later ones aren't asked. A glyph added to
    // one of these sets therefore takes precedence over a case for it in the switch below.
    std::optional<PaneGlyphPaths> pane = paneGlyphPaths(m_glyph);
    if (!pane) pane = shellGlyphPaths(m_glyph);
    if (!pane) pane = homeGlyphPaths(m_glyph);
    if (!pane) pane = importGlyphPaths(m_glyph);
    if (!pane) pane = detailsGlyphPaths(m_glyph);
    if (!pane) pane = trailerGlyphPaths(m_glyph);
    if (!pane) pane = accountGlyphPaths(m_glyph);
    if (!pane) pane = settingsGlyphPaths(m_glyph);
    if (!pane) pane = guideGlyphPaths(m_glyph);
    if (pane) {
        painter->drawPath(pane->stroke);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPath(pane->fill);
        return;
    }
    // From here the pen and the empty brush set above still apply, so each case just adds lines to
    // one path, stroked once at the end.
    QPainterPath path;
    switch (m_glyph) {
    case Glyph::Check:
        path.moveTo(5, 12.5);
        path.lineTo(9.5, 17);
        path.lineTo(19, 7);
        break;
    case Glyph::Cross:
        path.moveTo(6.5, 6.5);
        path.lineTo(17.5, 17.5);
        path.moveTo(17.5, 6.5);
        path.lineTo(6.5, 17.5);
        break;
    case Glyph::Search:
        path.addEllipse(QPointF(10, 10), 6, 6);
        path.moveTo(14.5, 14.5);
        path.lineTo(20, 20);
        break;
    case Glyph::LiveTv:
    case Glyph::TvOff:
        path.addRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        path.moveTo(8, 3);
        path.lineTo(12, 7);
        path.lineTo(16, 3);
        // The same set with a diagonal line across the whole square.
        if (m_glyph == Glyph::TvOff) {
            path.moveTo(3, 3);
            path.lineTo(21, 21);
        }
        break;
    case Glyph::ErrorMark:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 7.5);
        path.lineTo(12, 13);
        // A line only 0.2 long, which the round caps turn into a dot about as wide as the pen. The
        // information mark has its dot above the bar in the same way.
        path.moveTo(12, 16.4);
        path.lineTo(12, 16.6);
        break;
    case Glyph::InfoMark:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 7.4);
        path.lineTo(12, 7.6);
        path.moveTo(12, 11);
        path.lineTo(12, 16.5);
        break;
    case Glyph::Renew:
        // Runs anticlockwise from 60 to 350 degrees, leaving a 70 degree gap at the right. The
        // corner of the arrowhead, (15.75, 5.5), is the point of the circle at 60 degrees, so the
        // two must be moved together.
        path.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
        path.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 290);
        path.moveTo(15.5, 2.5);
        path.lineTo(15.75, 5.5);
        path.lineTo(12.5, 6.5);
        break;
    case Glyph::Pause:
        path.moveTo(9, 6);
        path.lineTo(9, 18);
        path.moveTo(15, 6);
        path.lineTo(15, 18);
        break;
    case Glyph::SkipNext:
        path.moveTo(6, 6);
        path.lineTo(14, 12);
        path.lineTo(6, 18);
        path.closeSubpath();
        path.moveTo(18, 6);
        path.lineTo(18, 18);
        break;
    case Glyph::ArrowBack:
        path.moveTo(19, 12);
        path.lineTo(5, 12);
        path.moveTo(11, 6);
        path.lineTo(5, 12);
        path.lineTo(11, 18);
        break;
    // The corners of these four brackets lie inwards, at 9 and 15; those of Fullscreen lie
    // outwards, at 4 and 20.
    case Glyph::FullscreenExit:
        path.moveTo(4, 9);
        path.lineTo(9, 9);
        path.lineTo(9, 4);
        path.moveTo(15, 4);
        path.lineTo(15, 9);
        path.lineTo(20, 9);
        path.moveTo(4, 15);
        path.lineTo(9, 15);
        path.lineTo(9, 20);
        path.moveTo(15, 20);
        path.lineTo(15, 15);
        path.lineTo(20, 15);
        break;
    case Glyph::Play:
        path.moveTo(8, 5.5);
        path.lineTo(18.5, 12);
        path.lineTo(8, 18.5);
        path.closeSubpath();
        break;
    case Glyph::Stop: path.addRoundedRect(QRectF(6.5, 6.5, 11, 11), 1.5, 1.5); break;
    // SkipNext mirrored about x = 12: each x becomes 24 - x, so the tip moves from 14 to 10.
    case Glyph::SkipPrevious:
        path.moveTo(18, 6);
        path.lineTo(10, 12);
        path.lineTo(18, 18);
        path.closeSubpath();
        path.moveTo(6, 6);
        path.lineTo(6, 18);
        break;
    case Glyph::SkipBack:
        path.moveTo(11, 6.5);
        path.lineTo(4, 12);
        path.lineTo(11, 17.5);
        // Closing joins the last side to the first with a round join, and the next moveTo starts a
        // separate triangle.
        path.closeSubpath();
        path.moveTo(20, 6.5);
        path.lineTo(13, 12);
        path.lineTo(20, 17.5);
        path.closeSubpath();
        break;
    // SkipBack mirrored about x = 12, so a change to one shape needs the same change in the other.
    case Glyph::SkipForward:
        path.moveTo(13, 6.5);
        path.lineTo(20, 12);
        path.lineTo(13, 17.5);
        path.closeSubpath();
        path.moveTo(4, 6.5);
        path.lineTo(11, 12);
        path.lineTo(4, 17.5);
        path.closeSubpath();
        break;
    case Glyph::VolumeOff:
    case Glyph::VolumeDown:
    // The three share the speaker body. Off adds a cross, down adds one sound wave, and up adds
    // that wave and a wider one.
    case Glyph::VolumeUp:
        path.moveTo(4, 9.5);
        path.lineTo(7.5, 9.5);
        path.lineTo(12, 5.5);
        path.lineTo(12, 18.5);
        path.lineTo(7.5, 14.5);
        path.lineTo(4, 14.5);
        path.closeSubpath();
        if (m_glyph == Glyph::VolumeOff) {
            path.moveTo(15.5, 9.5);
            path.lineTo(20.5, 14.5);
            path.moveTo(20.5, 9.5);
            path.lineTo(15.5, 14.5);
        } else {
            // The arc runs from 45 to -45 degrees, so only the right side of the circle is drawn,
            // opening towards the speaker.
            path.arcMoveTo(QRectF(11, 8, 8, 8), 45);
            path.arcTo(QRectF(11, 8, 8, 8), 45, -90);
            if (m_glyph == Glyph::VolumeUp) {
                path.arcMoveTo(QRectF(9, 4.5, 14, 15), 50);
                path.arcTo(QRectF(9, 4.5, 14, 15), 50, -100);
            }
        }
        break;
    case Glyph::Calendar:
    case Glyph::EventBusy:
        path.addRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        path.moveTo(4, 10);
        path.lineTo(20, 10);
        path.moveTo(8.5, 3.5);
        path.lineTo(8.5, 7);
        path.moveTo(15.5, 3.5);
        path.lineTo(15.5, 7);
        // The busy calendar is the plain one with a cross in the space under the header line at y
        // = 10.
        if (m_glyph == Glyph::EventBusy) {
            path.moveTo(9.5, 12.5);
            path.lineTo(14.5, 17.5);
            path.moveTo(14.5, 12.5);
            path.lineTo(9.5, 17.5);
        }
        break;
    case Glyph::AudioTrack:
        path.addEllipse(QPointF(8.5, 17), 3, 3);
        // The stem starts at the right edge of the note head: 8.5 + 3 = 11.5.
        path.moveTo(11.5, 17);
        path.lineTo(11.5, 4.5);
        path.lineTo(18.5, 7);
        break;
    case Glyph::Subtitles:
        path.addRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        path.moveTo(6.5, 12.5);
        path.lineTo(10, 12.5);
        path.moveTo(12.5, 12.5);
        path.lineTo(17.5, 12.5);
        path.moveTo(6.5, 15.5);
        path.lineTo(14, 15.5);
        break;
    case Glyph::AspectRatio:
        path.addRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        // Only two opposite corners are marked, the upper left and the lower right, each 3 units
        // along both sides.
        path.moveTo(6.5, 11);
        path.lineTo(6.5, 8.5);
        path.lineTo(9.5, 8.5);
        path.moveTo(17.5, 13);
        path.lineTo(17.5, 15.5);
        path.lineTo(14.5, 15.5);
        break;
    case Glyph::SidePanel:
        path.addRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        path.moveTo(15, 5);
        path.lineTo(15, 19);
        break;
    case Glyph::Fullscreen:
        path.moveTo(4, 9);
        path.lineTo(4, 4);
        path.lineTo(9, 4);
        path.moveTo(15, 4);
        path.lineTo(20, 4);
        path.lineTo(20, 9);
        path.moveTo(4, 15);
        path.lineTo(4, 20);
        path.lineTo(9, 20);
        path.moveTo(20, 15);
        path.lineTo(20, 20);
        path.lineTo(15, 20);
        break;
    case Glyph::Minus:
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        break;
    case Glyph::Plus:
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        break;
    case Glyph::OpenInFull:
        path.moveTo(14, 4);
        path.lineTo(20, 4);
        path.lineTo(20, 10);
        // The shaft starts again from the arrow's corner, as the head is one continuous line
        // through it. The second arrow is the first one turned by half a circle about (12, 12).
        path.moveTo(20, 4);
        path.lineTo(13.5, 10.5);
        path.moveTo(10, 20);
        path.lineTo(4, 20);
        path.lineTo(4, 14);
        path.moveTo(4, 20);
        path.lineTo(10.5, 13.5);
        break;
    // A glyph that neither a set nor a case knows leaves the path empty, so nothing is painted.
    default: break;
    }
    painter->drawPath(path);
}

} // namespace nimbral
