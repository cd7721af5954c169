#pragma once

#include "presentation/screens/shortcut_table.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace nimbral {

class HomeScreenDialogs;
class HomeScreenState;
class PlayerController;
class ViewModeController;

// What each key binding of the home screen does once its guard let it through. Operations that wait run
// on without an awaiter; their failures are logged. UI thread only.
class ShortcutActions : public QObject {
    Q_OBJECT

public:
    // Everything given must outlive the actions.
    ShortcutActions(PlayerController &controller, HomeScreenState &home, ViewModeController &viewModes,
                    HomeScreenDialogs &dialogs, QObject *parent = nullptr);

    // `focus` is where the keyboard focus was at the press.
    void run(ShortcutAction action, FocusInfo focus);

    // In a text or search field Escape only hands the focus to the stage; elsewhere it leaves the first of
    // picture-in-picture, fullscreen, the dedicated player, theater and an open movie or series.
    QCoro::Task<> handleEscapeKey(FocusInfo focus);
    // Shows the active section's pane with nothing over it and focuses its search field once the pane is
    // shown.
    void focusActiveSectionSearch();

private:
    void _start(QCoro::Task<> task, const char *what);
    void _refreshSource();

    PlayerController &m_controller;
    HomeScreenState &m_home;
    ViewModeController &m_viewModes;
    HomeScreenDialogs &m_dialogs;
};

} // namespace nimbral
