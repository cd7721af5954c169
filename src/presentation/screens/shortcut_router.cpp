/*
 * Filters the key presses of one window, gathers the state that the shortcut guards depend on, and
 * passes key, focus and state to route(). A key that route() consumes is run through
 * ShortcutActions and stopped before the window handles it; any other key travels on untouched.
 * Focus and guard inputs are read afresh for each press, so no shortcut state is kept between
 * keys.
 */
#include "presentation/screens/shortcut_router.h"

#include "application/player_controller.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/shortcut_actions.h"
#include "presentation/theme/focus_guard.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace nimbral {

// Qt Quick's overlay and popup classes are matched by name. The overlay is a child of the window's
// content item, and a popup's visual item has the popup itself as its QObject parent, which is how
// the item leads back to its kind.
bool isPopupShownOver(const QQuickWindow *window) {
    if (!window) return false;
    for (const QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay")) continue;
        for (const QQuickItem *shown : layer->childItems()) {
            const QObject *popup = shown->parent();
            // An item that is hidden, or whose parent is not a popup, does not block the
            // shortcuts.
            if (shown->isVisible() && popup && popup->inherits("QQuickPopup") && !popup->inherits("QQuickToolTip"))
                return true;
        }
    }
    return false;
}

ShortcutRouter::ShortcutRouter(PlayerController &controller, HomeScreenState &home, DialogRouter &dialogs,
                               ShortcutActions &actions, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_dialogs(dialogs), m_actions(actions) {}

ShortcutRouter::~ShortcutRouter() {
    // The guarded pointer is null when the window was destroyed first.
    if (m_window) m_window->removeEventFilter(this);
}

void ShortcutRouter::install(QQuickWindow &window) {
    if (m_window) m_window->removeEventFilter(this);
    m_window = &window;
    // Qt calls the filter installed last first, so one added to the window after this sees each
    // key earlier, even a key that is consumed here.
    window.installEventFilter(this);
}

GuardInputs ShortcutRouter::guardInputs() const {
    // Channel, live state and duration are all read from this one snapshot, so they describe the
    // same moment.
    const PlaybackSnapshot playback = m_controller.playback();
    GuardInputs in;
    in.trackedDialogOpen = m_home.isTrackedDialogOpen();
    in.routeActive = !m_dialogs.isAnyOpen() && !isPopupShownOver(m_window);
    in.hasVodContext = m_controller.activeVodContext().has_value();
    in.snapshotHasChannel = playback.activeChannel() != nullptr;
    in.snapshotIsLive = playback.isLiveStream();
    in.snapshotHasDuration = playback.duration().count() > 0;
    in.isDesktopPipMode = m_controller.isDesktopPipMode();
    in.hasActivePlaybackForPip = m_controller.hasActivePlaybackForPip();
    in.currentSnapshotHasChannel = m_controller.currentSnapshot().activeChannel() != nullptr;
    in.hasPlaylist = m_controller.playlist() != nullptr;
    return in;
}

FocusInfo ShortcutRouter::focusInfo() const {
    return {FocusGuard::isEditableTextFocused(m_window), FocusGuard::isInteractiveButtonFocused(m_window),
            m_home.isAnySearchFieldFocused()};
}

// The result tells whether the key was taken, not whether anything changed: a refresh without a
// source still returns true.
bool ShortcutRouter::handleKey(KeyCombo combo, bool isRepeat, FocusInfo focus) {
    if (m_home.isDisposed()) return false;
    const ShortcutRoute routed = route(combo, isRepeat, focus, guardInputs());
    if (routed.consumed) m_actions.run(routed.action, focus);
    return routed.consumed;
}

bool ShortcutRouter::eventFilter(QObject *watched, QEvent *event) {
    // The type first: a window being destroyed still sends events, and is no QQuickWindow by then.
    if (event->type() != QEvent::KeyPress || watched != m_window) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!handleKey({key->key(), key->modifiers()}, key->isAutoRepeat(), focusInfo())) return false;
    key->accept();
    // Returning true ends delivery, so the focused item never receives the key.
    return true;
}

} // namespace nimbral
