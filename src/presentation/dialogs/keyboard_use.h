#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQmlIntegration>

namespace nimbral {

// Whether the window's last press came from the keyboard rather than a pointer: what closed a dialog, so the
// focus it hands back can show its ring.
class KeyboardUse : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool lastPressWasKey READ lastPressWasKey NOTIFY lastPressWasKeyChanged)

public:
    explicit KeyboardUse(QObject *parent = nullptr);
    ~KeyboardUse() override;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_window.data()); }
    void setWindow(QQuickWindow *window);
    bool lastPressWasKey() const { return m_lastPressWasKey; }

signals:
    void windowChanged();
    void lastPressWasKeyChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLastPressWasKey(bool key);

    // Held as a plain object: the filter still sees the window's own events while it is being destroyed.
    QPointer<QObject> m_window;
    bool m_lastPressWasKey = false;
};

} // namespace nimbral
