#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// The icon of one import step ("connecting", "fetching", "processing", "saving", "ready") or, for a
// finished step, "check"; drawn on a 24-unit grid scaled to the item.
class ImportStepIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ImportStepIcon(QQuickItem *parent = nullptr);

    QString step() const { return m_step; }
    void setStep(const QString &step);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void stepChanged();
    void colorChanged();

private:
    QString m_step;
    QColor m_color = Qt::white;
};

} // namespace nimbral
