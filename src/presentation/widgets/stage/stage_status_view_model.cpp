/*
 * Holds the latest status state for QML and forwards the controls' actions to the stage's
 * callbacks. Some methods first test that state, so setState() decides both what is shown and
 * which actions get through. Each callback is tested before use, because calling an empty
 * std::function throws.
 */
#include "presentation/widgets/stage/stage_status_view_model.h"

namespace nimbral {

StageStatusViewModel::StageStatusViewModel(StageStatusActions actions, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)) {}

void StageStatusViewModel::setState(StageStatusState state) {
    // An equal state stops here, so frequent publishes do not make QML evaluate its bindings
    // again.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void StageStatusViewModel::cancelOpening() {
    if (m_actions.stop) m_actions.stop();
}

void StageStatusViewModel::setAutoRetryEnabled(bool enabled) {
    if (m_actions.setAutoRetryEnabled) m_actions.setAutoRetryEnabled(enabled);
}

void StageStatusViewModel::retryNow() {
    if (m_actions.retry) m_actions.retry();
}

void StageStatusViewModel::cancelAutoRetry() {
    if (m_state.retryCountdownRunning && m_actions.cancelPendingRetry) m_actions.cancelPendingRetry();
}

void StageStatusViewModel::nextChannel() {
    if (!m_state.nextChannelLabel.isEmpty() && m_actions.nextChannel) m_actions.nextChannel();
}

void StageStatusViewModel::backToLibrary() {
    if (!m_state.backLabel.isEmpty() && m_actions.backToLibrary) m_actions.backToLibrary();
}

void StageStatusViewModel::dismiss() {
    // Closing the error card stops playback, through the same callback as cancelling an opening
    // stream.
    if (m_actions.stop) m_actions.stop();
}

void StageStatusViewModel::exitFullscreen() {
    if (!m_state.exitFullscreenTooltip.isEmpty() && m_actions.toggleFullscreen) m_actions.toggleFullscreen();
}

} // namespace nimbral
