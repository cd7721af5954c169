#pragma once

#include <QObject>
#include <QPointer>

class QQuickWindow;

namespace nimbral {

class HomeScreenState;

// Watches the window's key presses and records each first key-down as a user interaction, unless text is
// being typed into an editable field or a registered search field. It never consumes a key.
class InteractionKeyHook : public QObject {
    Q_OBJECT
public:
    // Installs itself on the window; the state must outlive the hook.
    InteractionKeyHook(QQuickWindow &window, HomeScreenState &state);
    ~InteractionKeyHook() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    HomeScreenState &m_state;
};

} // namespace nimbral
