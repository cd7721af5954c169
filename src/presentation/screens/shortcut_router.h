#pragma once

#include "presentation/screens/shortcut_table.h"

#include <QObject>
#include <QPointer>

class QQuickWindow;

namespace nimbral {

class DialogRouter;
class HomeScreenState;
class PlayerController;
class ShortcutActions;

// The home screen's keyboard shortcuts: it watches the window's key presses before the focused item does,
// takes the keys whose guard holds and runs their action, and lets every other key through.
class ShortcutRouter : public QObject {
    Q_OBJECT

public:
    // Everything given must outlive the router.
    ShortcutRouter(PlayerController &controller, HomeScreenState &home, DialogRouter &dialogs, ShortcutActions &actions,
                   QObject *parent = nullptr);
    ~ShortcutRouter() override;

    // Starts watching `window`; install it before the interaction hook, which must see every key first.
    void install(QQuickWindow &window);

    // One key press with the focus as given; true when it was taken.
    bool handleKey(KeyCombo combo, bool isRepeat, FocusInfo focus);
    // The guards' inputs now.
    GuardInputs guardInputs() const;
    // Where the window's keyboard focus is now; nothing without a window.
    FocusInfo focusInfo() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlayerController &m_controller;
    HomeScreenState &m_home;
    DialogRouter &m_dialogs;
    ShortcutActions &m_actions;
    QPointer<QQuickWindow> m_window;
};

// A popup other than a tooltip is shown in the window's overlay (a menu, a drop-down list, a dialog).
bool isPopupShownOver(const QQuickWindow *window);

} // namespace nimbral
