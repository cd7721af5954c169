#pragma once

#include <QQuickItem>
#include <QtQmlIntegration>

namespace nimbral {

// Lays its visible children out as a Flow does, but spreads each line across the width with the spare space
// between the children (see layOutSpreadFlow). Bind `mirrored` to LayoutMirroring.enabled: a C++ item
// cannot read the inherited mirroring without private headers.
class SpreadFlowItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SpreadFlow)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)

public:
    explicit SpreadFlowItem(QQuickItem *parent = nullptr);

    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

signals:
    void spacingChanged();
    void lineSpacingChanged();
    void mirroredChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    double m_spacing = 0;
    double m_lineSpacing = 0;
    bool m_mirrored = false;
};

} // namespace nimbral
