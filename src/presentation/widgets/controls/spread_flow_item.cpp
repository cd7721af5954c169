/*
 * Keeps the visible children of a Qt Quick item placed in spread lines. The setters, the child
 * signals and a change of width only ask for a polish, so several changes before a frame share one
 * updatePolish(). That pass measures the shown children, lets layOutSpreadFlow place them, then
 * moves them and reports the implicit size.
 */
#include "presentation/widgets/controls/spread_flow_item.h"

#include "presentation/widgets/controls/spread_flow_geometry.h"

namespace nimbral {

SpreadFlowItem::SpreadFlowItem(QQuickItem *parent) : QQuickItem(parent) {}

void SpreadFlowItem::setSpacing(double spacing) {
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    polish();
    emit spacingChanged();
}

void SpreadFlowItem::setLineSpacing(double spacing) {
    if (spacing == m_lineSpacing) return;
    m_lineSpacing = spacing;
    polish();
    emit lineSpacingChanged();
}

void SpreadFlowItem::setMirrored(bool mirrored) {
    if (mirrored == m_mirrored) return;
    m_mirrored = mirrored;
    polish();
    emit mirroredChanged();
}

void SpreadFlowItem::itemChange(ItemChange change, const ItemChangeData &data) {
    if (change == ItemChildAddedChange) {
        QQuickItem *child = data.item;
        connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops the three connections made on adding, so a child that now lives under another
        // parent no longer polishes this item.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void SpreadFlowItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    // Height has no part in the line breaks; reacting to it would also ask for another pass
    // whenever the implicit height set in updatePolish() resized the item.
    if (newGeometry.width() != oldGeometry.width()) polish();
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void SpreadFlowItem::updatePolish() {
    QList<QQuickItem *> shown;
    std::vector<QSizeF> sizes;
    double oneLine = 0;
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible()) continue;
        shown.append(child);
        sizes.emplace_back(child->width(), child->height());
        // The width without any wrapping: children of 40 and 60 with a spacing of 8 give 108.
        oneLine += (sizes.size() > 1 ? m_spacing : 0) + child->width();
    }
    const SpreadFlowLayout layout = layOutSpreadFlow(sizes, width(), m_spacing, m_lineSpacing, m_mirrored);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setPosition(layout.positions[static_cast<std::size_t>(i)]);
    // The implicit width does not depend on the current width, so wrapping cannot feed back into
    // it.
    setImplicitSize(oneLine, layout.height);
}

} // namespace nimbral
