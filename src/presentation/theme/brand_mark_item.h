#pragma once

#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace nimbral {

// The square brand mark: a diagonal gradient tile with a thin accent border and the emblem inside it.
class BrandMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit BrandMarkItem(QQuickItem *parent = nullptr);

    double size() const { return m_size; }
    void setSize(double size);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    void paint(QPainter *painter) override;

signals:
    void sizeChanged();
    void cornerRadiusChanged();

private:
    double m_size = 32;
    double m_cornerRadius = 10;
};

} // namespace nimbral
