#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQmlIntegration>

namespace nimbral {

// A rectangle filled with a linear gradient from its top-left corner to its bottom-right corner. Drawn
// as four coloured vertices: the gradient is affine in position, so the per-vertex blend is exact.
class DiagonalGradientItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DiagonalGradient)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)

public:
    explicit DiagonalGradientItem(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);

    // The colour at a corner (0 top left, 1 top right, 2 bottom left, 3 bottom right) of a w × h box.
    static QColor cornerColor(const QColor &start, const QColor &end, double width, double height, int corner);

signals:
    void startColorChanged();
    void endColorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_start = Qt::black;
    QColor m_end = Qt::black;
};

} // namespace nimbral
