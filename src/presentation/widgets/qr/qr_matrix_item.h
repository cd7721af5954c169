#pragma once

#include "presentation/widgets/qr/qr_encoder.h"

#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// The QR tile of the pairing address: 176 × 176, encoded when `data` changes and repainted only when
// that gives a new matrix.
class QrMatrixItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY matrixChanged)

public:
    explicit QrMatrixItem(QQuickItem *parent = nullptr);

    const QString &data() const { return m_data; }
    void setData(const QString &data);
    const QrMatrix &matrix() const { return m_matrix; }
    // The symbol's side in modules; 0 when the text does not fit.
    int moduleCount() const { return static_cast<int>(m_matrix.size()); }

    void paint(QPainter *painter) override;

signals:
    void dataChanged();
    void matrixChanged();

private:
    QString m_data;
    QrMatrix m_matrix;
};

} // namespace nimbral
