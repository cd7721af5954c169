/*
 * Paints a small outline icon chosen by a step name. Each helper returns a path in a 24 by 24
 * coordinate space, and paint() centres and scales that space to the item, so the shapes never
 * depend on the item's size. Changing the step or the colour schedules a repaint and notifies QML.
 * New shapes must leave room for half the pen width inside the 24 units, or their edges may be cut
 * off.
 */
#include "presentation/widgets/import/import_step_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace nimbral {

namespace {

QPainterPath signalBars() {
    QPainterPath path;
    const double heights[] = {4, 8, 12, 16};
    for (int i = 0; i < 4; ++i) {
        // The bars stand at x 5, 9.7, 14.4 and 19.1. Since y grows downwards, subtracting the
        // height from the baseline at 20 makes them rise.
        const double x = 5 + i * 4.7;
        path.moveTo(x, 20);
        path.lineTo(x, 20 - heights[i]);
    }
    return path;
}

QPainterPath cloudDownload() {
    QPainterPath path;
    path.moveTo(7, 18);
    path.cubicTo(3.5, 18, 2.5, 14.8, 3.6, 12.8);
    path.cubicTo(4.4, 11.3, 6, 10.7, 7.2, 10.9);
    path.cubicTo(7.8, 7.5, 10.3, 5.5, 13, 5.5);
    path.cubicTo(16.4, 5.5, 18.6, 8.1, 18.8, 11);
    path.cubicTo(20.8, 11.2, 22, 13, 21.8, 14.8);
    path.cubicTo(21.6, 16.6, 20.2, 18, 18, 18);
    // Each moveTo starts a separate stroke: first the arrow's shaft, then its head, neither joined
    // to the cloud.
    path.moveTo(12.5, 10.5);
    path.lineTo(12.5, 17.5);
    path.moveTo(9.8, 15);
    path.lineTo(12.5, 17.7);
    path.lineTo(15.2, 15);
    return path;
}

QPainterPath books() {
    QPainterPath path;
    path.addRoundedRect(QRectF(4, 4, 4, 16), 1, 1);
    path.addRoundedRect(QRectF(10, 4, 4, 16), 1, 1);
    path.moveTo(16, 5.2);
    path.lineTo(19.6, 4.4);
    path.lineTo(21.4, 19);
    path.lineTo(17.8, 19.8);
    path.closeSubpath();
    return path;
}

QPainterPath floppy() {
    QPainterPath path;
    path.moveTo(4, 4);
    path.lineTo(16.5, 4);
    path.lineTo(20, 7.5);
    path.lineTo(20, 20);
    path.lineTo(4, 20);
    path.closeSubpath();
    path.addRect(QRectF(8, 4, 7, 4.5));
    path.addEllipse(QPointF(12, 14.5), 2.4, 2.4);
    return path;
}

QPainterPath checkCircle() {
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), 9, 9);
    path.moveTo(8, 12.3);
    path.lineTo(10.9, 15.2);
    path.lineTo(16.3, 9.2);
    return path;
}

QPainterPath checkMark() {
    QPainterPath path;
    path.moveTo(5, 12.5);
    path.lineTo(9.5, 17);
    path.lineTo(19, 7);
    return path;
}

QPainterPath pathFor(const QString &step) {
    if (step == u"connecting") return signalBars();
    if (step == u"fetching") return cloudDownload();
    if (step == u"processing") return books();
    if (step == u"saving") return floppy();
    if (step == u"ready") return checkCircle();
    if (step == u"check") return checkMark();
    // An unknown or empty name yields an empty path, so nothing is drawn.
    return {};
}

} // namespace

ImportStepIcon::ImportStepIcon(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The implicit size applies only where QML sets no width or height.
    setImplicitSize(13, 13);
}

void ImportStepIcon::setStep(const QString &step) {
    if (step == m_step) return;
    m_step = step;
    update();
    emit stepChanged();
}

void ImportStepIcon::setColor(const QColor &color) {
    if (color == m_color) return;
    m_color = color;
    update();
    emit colorChanged();
}

void ImportStepIcon::paint(QPainter *painter) {
    const double side = std::min(width(), height());
    // An item without area has nothing to draw and would give a zero scale.
    if (side <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The shift must come before the scaling, because it is measured in item pixels. An item of 20
    // by 13 has side 13 and shifts by 3.5 horizontally.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    // The pen width is in grid units and scales along: at side 13 it is about 1.2 pixels.
    painter->setPen(QPen(m_color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(pathFor(m_step));
}

} // namespace nimbral
