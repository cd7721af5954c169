#include "presentation/widgets/controls/glyph_item.h"

#include "presentation/widgets/controls/pane_glyph_paths.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace nimbral {

GlyphItem::GlyphItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void GlyphItem::setGlyph(Glyph glyph) {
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
    if (m_glyph == Glyph::None || side <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    painter->setPen(QPen(m_color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    if (const std::optional<PaneGlyphPaths> pane = paneGlyphPaths(m_glyph)) {
        painter->drawPath(pane->stroke);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_color);
        painter->drawPath(pane->fill);
        return;
    }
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
    default: break;
    }
    painter->drawPath(path);
}

} // namespace nimbral
