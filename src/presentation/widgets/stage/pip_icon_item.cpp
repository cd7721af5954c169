/*
 * Draws an icon in one colour, from an image if it loaded and from vector shapes otherwise. The
 * tint is built anew in each paint, so a colour change needs only a repaint and the loaded image
 * stays as it is.
 */
#include "presentation/widgets/stage/pip_icon_item.h"

#include <QPainter>
#include <QPainterPath>

namespace nimbral {

// Relies on m_source being declared before m_asset, so the default path is set when the image
// loads.
PipIconItem::PipIconItem(QQuickItem *parent) : QQuickPaintedItem(parent), m_asset(m_source) {
    setAntialiasing(true);
    setImplicitSize(20, 20);
}

void PipIconItem::setColor(const QColor &color) {
    if (color == m_color) return;
    m_color = color;
    update();
    emit colorChanged();
}

void PipIconItem::setSource(const QString &source) {
    if (source == m_source) return;
    m_source = source;
    m_asset = QImage(source);
    update();
    emit sourceChanged();
}

void PipIconItem::paint(QPainter *painter) {
    if (m_asset.isNull()) {
        paintPipIconGlyph(*painter, width(), height(), m_color);
        return;
    }
    // The icon's alpha with the colour in place of its own.
    QImage tinted(m_asset.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before the icon is drawn over it.
    tinted.fill(Qt::transparent);
    QPainter tint(&tinted);
    tint.drawImage(0, 0, m_asset);
    // SourceIn multiplies the colour by the alpha already there: a half-transparent icon pixel
    // ends as the colour at half strength.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), m_color);
    tint.end();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), tinted);
}

void paintPipIconGlyph(QPainter &painter, double width, double height, const QColor &color) {
    // The shape is laid out on a 24 x 24 grid. At 20 x 20 a unit is 0.83 px and the outline, two
    // units wide, 1.67 px.
    const double u = width / 24;
    const double v = height / 24;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, u + v, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(QPointF(2 * u, 4 * v), QPointF(22 * u, 20 * v)), 2.2 * u, 2.2 * u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(QPointF(11 * u, 11 * v), QPointF(19.5 * u, 17 * v)), 1.2 * u, 1.2 * u);
    painter.restore();
}

} // namespace nimbral
