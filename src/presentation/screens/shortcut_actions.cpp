/*
 * Carries out the action that a key press was resolved to, through the player controller, the view
 * modes, the dialogs or the home screen. Work that can wait is built as a task and handed to the
 * view mode controller with a label, so the key handler returns without waiting for it. Escape and
 * the search shortcut first read the controller's state to decide what has to be left. Nothing
 * here checks the key guards again, so callers route the key first.
 */
#include "presentation/screens/shortcut_actions.h"

#include "application/player_controller.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/view_mode_controller.h"

#include <QPointer>

namespace nimbral {

ShortcutActions::ShortcutActions(PlayerController &controller, HomeScreenState &home, ViewModeController &viewModes,
                                 HomeScreenDialogs &dialogs, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_viewModes(viewModes), m_dialogs(dialogs) {}

// A QCoro coroutine runs up to its first suspension as soon as it is called, so by the time a task
// arrives here its first part may already have taken effect. The label names the operation for
// whoever handles its outcome.
void ShortcutActions::_start(QCoro::Task<> task, const char *what) {
    m_viewModes.start(std::move(task), QString::fromLatin1(what));
}

void ShortcutActions::run(ShortcutAction action, FocusInfo focus) {
    // Up passes 5.0 and Down passes -5.0 to the same call; nothing is clamped on this side.
    constexpr double volumeStep = 5.0;
    switch (action) {
    case ShortcutAction::None: return;
    case ShortcutAction::TogglePlayPause:
        m_home.recordUserInteraction();
        return _start(m_controller.togglePlayPause(), "togglePlayPause");
    case ShortcutAction::ToggleMute:
        m_home.recordUserInteraction();
        return _start(m_controller.toggleMute(), "toggleMute");
    case ShortcutAction::ToggleFullscreen: return _start(m_viewModes.toggleFullscreen(), "toggleFullscreen");
    case ShortcutAction::ToggleTheaterMode:
        // Fullscreen keeps the key and changes nothing.
        if (m_controller.isFullscreen()) return;
        // Recorded after the fullscreen check, so a press that changes nothing is not recorded
        // from here.
        m_home.recordUserInteraction();
        return m_controller.toggleTheaterMode();
    case ShortcutAction::ToggleDesktopPip: return _start(m_viewModes.toggleDesktopPip(), "toggleDesktopPip");
    case ShortcutAction::EscapeWorkspace: return _start(handleEscapeKey(focus), "handleEscapeKey");
    case ShortcutAction::PreviousChannel:
        m_home.recordUserInteraction();
        return _start(m_controller.previousChannel(), "previousChannel");
    case ShortcutAction::NextChannel:
        m_home.recordUserInteraction();
        return _start(m_controller.nextChannel(), "nextChannel");
    case ShortcutAction::SeekBackward:
        m_home.recordUserInteraction();
        return _start(m_controller.skipBackward(), "skipBackward");
    case ShortcutAction::SeekForward:
        m_home.recordUserInteraction();
        return _start(m_controller.skipForward(), "skipForward");
    case ShortcutAction::VolumeUp:
        m_home.recordUserInteraction();
        return _start(m_controller.adjustVolumeBy(volumeStep), "adjustVolumeBy");
    case ShortcutAction::VolumeDown:
        m_home.recordUserInteraction();
        return _start(m_controller.adjustVolumeBy(-volumeStep), "adjustVolumeBy");
    case ShortcutAction::FocusSearch: return focusActiveSectionSearch();
    case ShortcutAction::OpenGlobalSearch: return m_dialogs.openGlobalSearchDialog();
    case ShortcutAction::OpenImportDialog: return m_dialogs.openImportDialog();
    case ShortcutAction::OpenXtreamDialog: return m_dialogs.openXtreamLoginDialog();
    case ShortcutAction::RefreshSource: return _refreshSource();
    case ShortcutAction::OpenDirectStreamDialog: return m_dialogs.openDirectStreamDialog();
    }
}

void ShortcutActions::_refreshSource() {
    // Without a source, or while one loads, the key is still taken and nothing runs.
    const bool hasSource = m_controller.activeSourceDescriptor() || m_controller.activeSourceId();
    // Either a descriptor or an id alone is enough to count as a source.
    if (!hasSource || m_controller.isPlaylistLoading()) return;
    // The controller is a parameter and not a capture: parameters are kept in the coroutine's
    // frame, while the closure is a temporary that is gone once this statement ends. With a
    // capture, resuming after a suspension would read a dead object. The wrapper also drops
    // whatever the refresh yields, which gives the plain task that _start takes.
    _start(
        [](PlayerController &controller) -> QCoro::Task<> { co_await controller.refreshCurrentSource(); }(m_controller),
        "refreshCurrentSource");
}

// The chain undoes at most one layer per press. In fullscreen with theater mode on, the first
// Escape leaves fullscreen and only a later one, once fullscreen is off, turns theater mode off.
// The focus is taken by value, so it stays valid across the awaits.
QCoro::Task<> ShortcutActions::handleEscapeKey(FocusInfo focus) {
    if (focus.editableTextFocused || focus.searchFieldFocused) {
        m_home.requestStageFocus();
        co_return;
    }
    m_home.recordUserInteraction();
    if (m_controller.isDesktopPipMode()) {
        co_await m_viewModes.restoreFromMiniOrPip();
    } else if (m_controller.isFullscreen()) {
        co_await m_viewModes.leaveFullscreen();
    } else if (m_controller.isDedicatedPlaybackOpen()) {
        co_await m_controller.exitDedicatedPlayback();
    } else if (m_controller.isTheaterMode()) {
        // Theater mode comes before the details pages, so an open movie stays open on the press
        // that ends it.
        m_controller.toggleTheaterMode();
    } else if (m_controller.selectedSection() == ContentSection::movies && m_controller.selectedMovie()) {
        // A movie is closed only while its own section is selected; one still selected behind
        // another section is left alone. Series follow the same rule.
        m_controller.closeSelectedMovie();
    } else if (m_controller.selectedSection() == ContentSection::series && m_controller.selectedSeries()) {
        m_controller.closeSelectedSeries();
    }
}

// The tasks started here are not awaited, so each later check sees whatever state they have
// reached so far. Without a playlist nothing is left and no field is focused.
void ShortcutActions::focusActiveSectionSearch() {
    if (!m_controller.playlist()) return;
    if (m_controller.isFullscreen()) _start(m_viewModes.toggleFullscreen(), "toggleFullscreen");
    // Leaving the dedicated player first commits its progress and clears its flag only after that, so
    // the section change below must not close the dashboard that the player returns to.
    const bool dedicatedWasOpen = m_controller.isDedicatedPlaybackOpen();
    // The flag is read before this call, so an exit that finishes at once still counts as a player
    // that was open.
    if (dedicatedWasOpen) _start(m_controller.exitDedicatedPlayback(), "exitDedicatedPlayback");
    // Selects the section that is already selected: the aim is to leave the home dashboard, not to
    // change section.
    if (m_controller.isHomeOpen() && m_controller.playlist() && !dedicatedWasOpen &&
        !m_controller.isDedicatedPlaybackOpen())
        m_controller.selectSection(m_controller.selectedSection());
    if (m_controller.isTheaterMode()) m_controller.toggleTheaterMode();

    HomeScreenState::SearchField field = HomeScreenState::LiveSearch;
    switch (m_controller.selectedSection()) {
    case ContentSection::liveTv: break;
    case ContentSection::movies:
        if (m_controller.selectedMovie()) m_controller.closeSelectedMovie();
        field = HomeScreenState::MoviesSearch;
        break;
    case ContentSection::series:
        if (m_controller.selectedSeries()) m_controller.closeSelectedSeries();
        field = HomeScreenState::SeriesSearch;
        break;
    case ContentSection::tvGuide: field = HomeScreenState::TvGuideSearch; break;
    }
    // Queued behind the workspace's recompute, which shows and enables the pane that holds the field.
    const QPointer<HomeScreenState> home(&m_home);
    // The field is fixed now, so a section change before the queued call runs does not redirect
    // it. Qt drops the call if this object is destroyed first, and the guarded pointer covers the
    // home screen state.
    QMetaObject::invokeMethod(
        this,
        [home, field] {
            if (home) home->focusSearchField(field);
        },
        Qt::QueuedConnection);
}

} // namespace nimbral
