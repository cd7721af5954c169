#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>
#include <optional>

class QQuickItem;

namespace nimbral {

class DisplaySettings;

// Attached to items as Display.textScale and Display.reduceMotion. A value set on an item holds for its
// subtree; unset, an item takes the nearest ancestor's value, and the root takes DisplaySettings. Writing
// undefined resets an item to the inherited value. Attached to an object that is no item, it follows
// DisplaySettings.
class Display : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Display is an attached type")
    QML_ATTACHED(nimbral::Display)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale RESET resetTextScale NOTIFY textScaleChanged)
    Q_PROPERTY(
        bool reduceMotion READ reduceMotion WRITE setReduceMotion RESET resetReduceMotion NOTIFY reduceMotionChanged)

public:
    explicit Display(QObject *attachee);
    static Display *qmlAttachedProperties(QObject *object);

    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    void resetTextScale();
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    void resetReduceMotion();

signals:
    void textScaleChanged();
    void reduceMotionChanged();

private:
    QQuickItem *item() const;
    void findInheritedSource();
    void adoptDescendants(QQuickItem *item);
    void refresh();

    QPointer<QObject> m_attachee;
    QPointer<Display> m_parent;
    QPointer<DisplaySettings> m_settings;
    QList<QMetaObject::Connection> m_sourceConnections;
    std::optional<double> m_ownTextScale;
    std::optional<bool> m_ownReduceMotion;
    double m_textScale = 1.0;
    bool m_reduceMotion = false;
};

} // namespace nimbral
