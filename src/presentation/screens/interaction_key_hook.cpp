/*
 * Filters the window's key presses and reports them to the home screen's state as interactions; a
 * held key counts once, since its auto-repeats are skipped.
 */
#include "presentation/screens/interaction_key_hook.h"

#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/focus_guard.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace nimbral {

InteractionKeyHook::InteractionKeyHook(QQuickWindow &window, HomeScreenState &state)
    : m_window(&window), m_state(state) {
    window.installEventFilter(this);
}

InteractionKeyHook::~InteractionKeyHook() {
    // The window may be destroyed before the hook; the QPointer is then null and there is no
    // filter to remove.
    if (m_window) m_window->removeEventFilter(this);
}

bool InteractionKeyHook::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->isAutoRepeat() &&
        !FocusGuard::isEditableTextFocused(m_window) && !m_state.isAnySearchFieldFocused()) {
        m_state.recordUserInteraction();
    }
    return false;
}

} // namespace nimbral
