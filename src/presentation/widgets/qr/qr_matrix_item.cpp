/*
 * Keeps a text and its encoded matrix together, so that paint() only draws and never encodes.
 */
#include "presentation/widgets/qr/qr_matrix_item.h"

#include "presentation/widgets/qr/qr_matrix_painter.h"

namespace nimbral {

QrMatrixItem::QrMatrixItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(qrTileSize, qrTileSize);
    // Needed because setData() returns early for a text equal to the initial one.
    m_matrix = QrEncoder::encodeToMatrix(m_data);
}

void QrMatrixItem::setData(const QString &data) {
    if (data == m_data) return;
    m_data = data;
    emit dataChanged();
    QrMatrix matrix = QrEncoder::encodeToMatrix(data);
    // Two different texts that are both too long give equal, empty matrices.
    if (matrix == m_matrix) return;
    m_matrix = std::move(matrix);
    update();
    emit matrixChanged();
}

void QrMatrixItem::paint(QPainter *painter) {
    paintQrTile(*painter, m_matrix);
}

} // namespace nimbral
