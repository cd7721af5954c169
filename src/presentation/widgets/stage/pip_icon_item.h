#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration>

class QPainter;

namespace nimbral {

// The picture-in-picture glyph, 20 x 20: the bundled icon tinted with the colour, or, when the icon cannot
// be loaded, the same shape painted.
class PipIconItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)

public:
    static constexpr const char *kDefaultSource = ":/assets/icons/pip_icon.png";

    explicit PipIconItem(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString source() const { return m_source; }
    void setSource(const QString &source);
    // False when the icon could not be loaded and the painted shape stands in.
    bool hasAsset() const { return !m_asset.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void sourceChanged();

private:
    QColor m_color = Qt::white;
    QString m_source = QString::fromLatin1(kDefaultSource);
    QImage m_asset;
};

// The stand-in shape on a width x height canvas: a screen outline and a small filled window inside it.
void paintPipIconGlyph(QPainter &painter, double width, double height, const QColor &color);

} // namespace nimbral
