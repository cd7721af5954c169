/*
 * Paints a square tile and an emblem on it through QPainter, in layers: gradient fill, border,
 * then the emblem inset by the border width. Size and corner radius are the only state; their
 * setters schedule a repaint, and paint() reads both afresh and takes every coordinate from them.
 * The emblem's shape comes from emblemGeometry(), so this code only chooses pens, brushes and
 * order.
 */
#include "presentation/theme/brand_mark_item.h"

#include "presentation/theme/brand_emblem_geometry.h"
#include "presentation/theme/theme_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace nimbral {
namespace {

constexpr double markBorderWidth = 1.2;

// Draws in the painter's current coordinates, so the caller has to translate to the emblem's
// corner first. The dot comes last and lies on top of the arc and chevron.
void paintEmblem(QPainter &painter, double w, double h) {
    const EmblemGeometry g = emblemGeometry(w, h);

    QPen chevronPen(palette::opaque(palette::accent), g.chevronStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(chevronPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(g.chevron.data(), static_cast<int>(g.chevron.size()));

    QPainterPath arc;
    // Moving to the arc's start first keeps arcTo() from joining it to the path's origin with a
    // straight line.
    arc.arcMoveTo(g.arcBounds, g.arcStartDegrees);
    arc.arcTo(g.arcBounds, g.arcStartDegrees, g.arcSweepDegrees);
    painter.setPen(QPen(palette::withOpacity(palette::accent, 0.9), g.arcStroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);

    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::opaque(palette::primaryText));
    painter.drawEllipse(g.dotCentre, g.dotRadius, g.dotRadius);
}

} // namespace

BrandMarkItem::BrandMarkItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void BrandMarkItem::setSize(double size) {
    if (size == m_size) return;
    m_size = size;
    // The implicit size follows the mark, so layouts that rely on it make room for the new size.
    setImplicitSize(size, size);
    update();
    emit sizeChanged();
}

void BrandMarkItem::setCornerRadius(double radius) {
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    update();
    emit cornerRadiusChanged();
}

void BrandMarkItem::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, m_size, m_size);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, palette::opaque(palette::brandGradientStart));
    gradient.setColorAt(1, palette::opaque(palette::brandGradientEnd));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(tile, m_cornerRadius, m_cornerRadius);

    // The border lies inside the tile, so its stroke runs half a width in from the edge.
    const double half = markBorderWidth / 2;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(palette::withOpacity(palette::accent, 0.42), markBorderWidth));
    // Taking half the border off the radius keeps the border's curve concentric with the tile's: a
    // radius of 10 gives 9.4. The floor at 0 covers radii below 0.6.
    const double innerRadius = std::max(0.0, m_cornerRadius - half);
    painter->drawRoundedRect(tile.adjusted(half, half, -half, -half), innerRadius, innerRadius);

    // A 32 px mark leaves 32 - 2.4 = 29.6 px for the emblem. At 2.4 px or less nothing is left and
    // only the tile and border are drawn.
    const double inner = m_size - 2 * markBorderWidth;
    if (inner <= 0) return;
    painter->translate(markBorderWidth, markBorderWidth);
    paintEmblem(*painter, inner, inner);
}

} // namespace nimbral
