/*
 * Decides when the stage's controls show, with one visible flag and one timer. Changed keys,
 * pointer activity, hovering and dragging all end in the same reveal step, which shows the
 * controls, restarts the timer and then notifies. Only the timeout hides them, and a pin prevents
 * that.
 */
#include "presentation/widgets/stage/controls_visibility.h"

#include "infrastructure/playback/playback_timer.h"

namespace nimbral {

ControlsVisibility::ControlsVisibility(PlaybackTimerSource &timers, RevealKey initial, bool activelyPlaying,
                                       std::function<void()> onChanged)
    : m_autoHideTimer(timers.createTimer(QString::fromLatin1(kTimerName))), m_onChanged(std::move(onChanged)),
      m_key(std::move(initial)), m_activelyPlaying(activelyPlaying) {
    // Does not call onChanged, so the owner hears nothing during construction.
    _syncAutoHideTimer();
}

ControlsVisibility::~ControlsVisibility() {
    // The timer's callback captures this, so it has to be stopped before the members go.
    dispose();
}

bool ControlsVisibility::isPinned() const {
    const bool mayHide = m_activelyPlaying && !m_key.isDesktopPipMode && !m_key.isTopMenuOpen && !m_isHoveringControls;
    return !mayHide || m_isDraggingSlider;
}

void ControlsVisibility::update(const RevealKey &key, bool activelyPlaying) {
    if (m_disposed) return;
    // Every input of the pinning rule is part of the key, so an unchanged key leaves the timer as it is.
    const bool revealed = key != m_key;
    // Both values are stored before the reveal, because isPinned() reads them when the timer is
    // set.
    m_key = key;
    m_activelyPlaying = activelyPlaying;
    if (revealed) _revealControlsAndScheduleAutoHide();
}

void ControlsVisibility::pointerActivity(std::optional<QPointF> position) {
    if (m_disposed) return;
    if (position && m_lastPointerPosition) {
        const QPointF delta = *position - *m_lastPointerPosition;
        // The scene re-sends the hover of a pointer that did not move whenever a frame changes under it.
        if (delta.isNull()) return;
        // Compares squared distances: a move by (1, 1) gives 2 and is dropped. The stored position
        // stays, so slow movement adds up until it is 2 px away.
        if (delta.x() * delta.x() + delta.y() * delta.y() < 4 && m_controlsVisible) return;
    }
    if (position) m_lastPointerPosition = position;
    _revealControlsAndScheduleAutoHide();
}

void ControlsVisibility::setHoveringControls(bool hovering) {
    if (m_disposed || hovering == m_isHoveringControls) return;
    m_isHoveringControls = hovering;
    _revealControlsAndScheduleAutoHide();
}

void ControlsVisibility::setDraggingSlider(bool dragging) {
    if (m_disposed || dragging == m_isDraggingSlider) return;
    m_isDraggingSlider = dragging;
    _revealControlsAndScheduleAutoHide();
}

void ControlsVisibility::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (m_autoHideTimer) m_autoHideTimer->stop();
    m_onChanged = nullptr;
}

void ControlsVisibility::_revealControlsAndScheduleAutoHide() {
    if (!m_controlsVisible) _setControlsVisible(true);
    _syncAutoHideTimer();
    if (m_onChanged) m_onChanged();
}

void ControlsVisibility::_syncAutoHideTimer() {
    // Stopping first gives each reveal a full delay and leaves no timer running while pinned.
    m_autoHideTimer->stop();
    if (!isPinned()) {
        m_autoHideTimer->start(kAutoHideDelay, false, [this] { _onAutoHideTimeout(); });
        return;
    }
    if (!m_controlsVisible) _setControlsVisible(true);
}

void ControlsVisibility::_onAutoHideTimeout() {
    // Asked again because update() can store that playback stopped without touching a running
    // timer.
    if (m_disposed || isPinned()) return;
    _setControlsVisible(false);
    if (m_onChanged) m_onChanged();
}

void ControlsVisibility::_setControlsVisible(bool visible) {
    m_controlsVisible = visible;
}

} // namespace nimbral
