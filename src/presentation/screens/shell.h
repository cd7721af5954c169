#pragma once

#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/trailer/trailer_modal_dialog.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_panes.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/shortcut_actions.h"
#include "presentation/screens/shortcut_router.h"
#include "presentation/screens/toolkit_translations.h"
#include "presentation/screens/ui_services.h"
#include "presentation/screens/view_mode_controller.h"
#include "presentation/screens/workspace_view_model.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace nimbral {

class InteractionKeyHook;
class L10nBridge;
class PlayerController;

// The application root: it holds the home screen's state for the life of the process, keeps the interface
// language of the QML side in step with the controller's, and builds the one window. Main.qml receives it
// as its required property. UI thread only.
class Shell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Start-up makes the one shell.")
    Q_PROPERTY(nimbral::HomeScreenState *homeScreen READ homeScreen CONSTANT)
    Q_PROPERTY(nimbral::WorkspaceViewModel *workspace READ workspace CONSTANT)
    Q_PROPERTY(nimbral::DialogRouter *dialogRouter READ dialogRouter CONSTANT)
    Q_PROPERTY(nimbral::HomeScreenDialogs *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(nimbral::HomeScreenPanes *panes READ panes CONSTANT)
    Q_PROPERTY(QString applicationTitle READ applicationTitle CONSTANT)

public:
    static QUrl mainQmlUrl() { return QUrl(QStringLiteral("qrc:/Nimbral/screens/Main.qml")); }

    // Takes the controller's language at once, with the toolkit's own texts for it, and follows every change of
    // it. The controller and the language bridge must outlive the shell.
    Shell(PlayerController &controller, L10nBridge &l10n, UiServices services, QObject *parent = nullptr);
    ~Shell() override;

    HomeScreenState *homeScreen() { return &m_homeScreen; }
    WorkspaceViewModel *workspace() { return &m_workspace; }
    DialogRouter *dialogRouter() { return &m_dialogRouter; }
    HomeScreenDialogs *dialogs() { return &m_dialogs; }
    HomeScreenPanes *panes() { return &m_panes; }
    // The trailer player over the window: a details page calls trailerModal().show(pause, title, url).
    TrailerModalDialog &trailerModal() { return m_trailerModal; }
    static QString applicationTitle();
    const UiServices &services() const { return m_services; }
    // Fullscreen and picture-in-picture of the one window, for every caller besides the stage.
    ViewModeController &viewModes() { return m_viewModes; }

    // Gives the engine the artwork images, loads the root window with this shell, registers it as the main
    // window, sets the native caption now and once more after the first frame, starts recording key presses
    // as interactions, routes the keyboard shortcuts and shows it.
    // Null, with the reasons logged, when the root does not load. Called once.
    QQuickWindow *createMainWindow(QQmlEngine &engine);
    QQuickWindow *mainWindow() const { return m_window.get(); }

private:
    void _followLocale();
    void _afterFirstFrame();
    static WebViewBackendFactory _webViewBackends();
    TrailerModalSettings _trailerModalSettings();
    // The trailer window and artwork the details pages reach.
    DetailsPageServices _detailsPages();

    PlayerController &m_controller;
    L10nBridge &m_l10n;
    UiServices m_services;
    ToolkitTranslations m_toolkitTranslations;
    HomeScreenState m_homeScreen;
    DialogRouter m_dialogRouter{m_homeScreen};
    HomeScreenDialogs m_dialogs{m_controller, m_homeScreen, m_dialogRouter, m_l10n, *m_services.timers};
    TrailerModalDialog m_trailerModal{m_dialogRouter,
                                      *m_services.timers,
                                      m_services.browserLauncher,
                                      m_l10n,
                                      _webViewBackends(),
                                      _trailerModalSettings(),
                                      [this] { return m_homeScreen.isDisposed(); }};
    WorkspaceViewModel m_workspace{m_controller, m_homeScreen, m_l10n};
    // Before the panes, whose stage calls it until they are gone.
    ViewModeController m_viewModes{m_controller, m_homeScreen, m_services.pipWindowDelegate(), m_services.fullscreen()};
    ShortcutActions m_shortcutActions{m_controller, m_homeScreen, m_viewModes, m_dialogs};
    ShortcutRouter m_shortcuts{m_controller, m_homeScreen, m_dialogRouter, m_shortcutActions};
    HomeScreenPanes m_panes{m_controller,     m_homeScreen,       m_l10n,         m_dialogs,
                            m_services.clock, *m_services.timers, _detailsPages()};
    // Declared after the state: the window and its hook go first.
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<InteractionKeyHook> m_keyHook;
    std::unique_ptr<ToolkitDialogLocale> m_toolkitDialogs;
};

} // namespace nimbral
