#pragma once

#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace nimbral {

// The two short accent lines in the bottom-right corner of the picture-in-picture window that show where
// it can be resized. Stateless.
class CornerGripItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CornerGripItem(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
};

// The grip on a canvas of the given size.
void paintCornerGrip(QPainter &painter, double width, double height);

} // namespace nimbral
