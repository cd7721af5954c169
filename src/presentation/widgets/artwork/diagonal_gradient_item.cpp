/*
 * Paints a box with a two-colour diagonal blend through the Qt Quick scene graph. A changed colour
 * or size only schedules a repaint with update(); the scene graph later calls updatePaintNode,
 * which rewrites all four vertices from the current colours and size. Each vertex gets its colour
 * from cornerColor, and the GPU interpolates between them.
 */
#include "presentation/widgets/artwork/diagonal_gradient_item.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

namespace nimbral {

namespace {

QColor mix(const QColor &a, const QColor &b, double t) {
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(
        static_cast<float>(lerp(a.redF(), b.redF())), static_cast<float>(lerp(a.greenF(), b.greenF())),
        static_cast<float>(lerp(a.blueF(), b.blueF())), static_cast<float>(lerp(a.alphaF(), b.alphaF())));
}

} // namespace

DiagonalGradientItem::DiagonalGradientItem(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void DiagonalGradientItem::setStartColor(const QColor &color) {
    // Setting the same colour again stops here, so a QML binding that re-evaluates to an equal
    // value causes neither a repaint nor a change signal.
    if (color == m_start) return;
    m_start = color;
    update();
    emit startColorChanged();
}

void DiagonalGradientItem::setEndColor(const QColor &color) {
    if (color == m_end) return;
    m_end = color;
    update();
    emit endColorChanged();
}

QColor DiagonalGradientItem::cornerColor(const QColor &start, const QColor &end, double width, double height,
                                         int corner) {
    const double lengthSquared = width * width + height * height;
    // With both sides zero there is no diagonal to project onto, and the division below would be
    // by zero.
    if (lengthSquared <= 0) return start;
    // Position along the diagonal: the projection of the corner onto the vector (width, height).
    const double x = (corner == 1 || corner == 3) ? width : 0;
    const double y = (corner == 2 || corner == 3) ? height : 0;
    // For a 300 by 100 box the top right gets 90000 / 100000 = 0.9, the bottom left 0.1 and the
    // bottom right exactly 1.
    return mix(start, end, (x * width + y * height) / lengthSquared);
}

void DiagonalGradientItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Vertices are in the item's own coordinates, so a mere move leaves them valid.
    if (newGeometry.size() != oldGeometry.size()) update();
}

QSGNode *DiagonalGradientItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 4);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        // With both ownership flags the node deletes its geometry and material along with itself;
        // without them they would leak.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    const double w = width();
    const double h = height();
    // Strip order: top left, top right, bottom left, bottom right.
    const QPointF positions[] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    QSGGeometry::ColoredPoint2D *vertices = node->geometry()->vertexDataAsColoredPoint2D();
    for (int corner = 0; corner < 4; ++corner) {
        const QColor c = cornerColor(m_start, m_end, w, h, corner);
        // The vertex colour material expects premultiplied components.
        const double a = c.alphaF();
        // Red 200 at alpha 128 is stored as 100; alpha itself stays unscaled.
        vertices[corner].set(static_cast<float>(positions[corner].x()), static_cast<float>(positions[corner].y()),
                             static_cast<uchar>(qRound(c.red() * a)), static_cast<uchar>(qRound(c.green() * a)),
                             static_cast<uchar>(qRound(c.blue() * a)), static_cast<uchar>(c.alpha()));
    }
    // The vertices were changed in place, which the renderer does not notice until the node is
    // marked.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace nimbral
