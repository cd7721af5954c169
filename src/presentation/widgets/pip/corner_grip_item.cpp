/*
 * Paints two parallel diagonal lines across the bottom-right corner, with positions given as
 * fractions of the size so that the grip scales with the item.
 */
#include "presentation/widgets/pip/corner_grip_item.h"

#include "presentation/theme/theme_palette.h"

#include <QPainter>

namespace nimbral {

CornerGripItem::CornerGripItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(9, 9);
}

void CornerGripItem::paint(QPainter *painter) {
    paintCornerGrip(*painter, width(), height());
}

void paintCornerGrip(QPainter &painter, double width, double height) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette::withOpacity(palette::accent, 0.72), 1.4, Qt::SolidLine, Qt::RoundCap));
    // On the implicit 9 × 9 size this runs from (2.25, 9) to (9, 2.25); the second line starts at
    // 5.58 and is shorter.
    painter.drawLine(QPointF(0.25 * width, height), QPointF(width, 0.25 * height));
    painter.drawLine(QPointF(0.62 * width, height), QPointF(width, 0.62 * height));
}

} // namespace nimbral
