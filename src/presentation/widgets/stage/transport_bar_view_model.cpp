/*
 * Holds the bar's two QML-visible values and turns presses into stage callbacks. Fresh values come
 * in through setState and setPosition, and most button methods check the stored state before they
 * call an action, so a press is judged by what was last set. No button method edits the state
 * itself: a change shows once a recomputed value is handed in.
 */
#include "presentation/widgets/stage/transport_bar_view_model.h"

#include <cmath>

namespace nimbral {

TransportBarViewModel::TransportBarViewModel(TransportBarActions actions, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)) {}

void TransportBarViewModel::setState(TransportBarState state) {
    // An equal value stops here, which spares QML bindings an update when a recompute changes
    // nothing.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void TransportBarViewModel::setPosition(TransportBarPosition position) {
    if (position == m_position) return;
    // Stored before the signal, so a handler that reads position() gets the new value.
    m_position = std::move(position);
    emit positionChanged();
}

void TransportBarViewModel::previousChannel() {
    if (_active(m_state.previousChannel)) _call(m_actions.previousChannel);
}

void TransportBarViewModel::nextChannel() {
    if (_active(m_state.nextChannel)) _call(m_actions.nextChannel);
}

void TransportBarViewModel::skipBack() {
    if (_active(m_state.skipBack)) _call(m_actions.skipBackward);
}

void TransportBarViewModel::skipForward() {
    if (_active(m_state.skipForward)) _call(m_actions.skipForward);
}

void TransportBarViewModel::playPause() {
    if (!_active(m_state.playPause)) return;
    _call(m_state.playRetries ? m_actions.retry : m_actions.togglePlayPause);
}

void TransportBarViewModel::stop() {
    if (_active(m_state.stop)) _call(m_actions.stop);
}

void TransportBarViewModel::playNextEpisode() {
    if (_active(m_state.nextEpisode)) _call(m_actions.playNextEpisode);
}

void TransportBarViewModel::toggleMute() {
    // Not tied to m_state.mute, so an empty callback is the one thing that stops it;
    // toggleFullscreen works the same way.
    _call(m_actions.toggleMute);
}

void TransportBarViewModel::setVolume(double volume) {
    // Passed on as given, with no clamp. The check is written out because _call takes only
    // callbacks without arguments.
    if (m_actions.setVolume) m_actions.setVolume(volume);
}

void TransportBarViewModel::seek(double valueMs) {
    // llround takes halves away from zero: 1499.5 becomes 1500 and 1499.4 becomes 1499.
    if (m_state.onDemand && m_state.seekEnabled && m_actions.seek) m_actions.seek(std::llround(valueMs));
}

void TransportBarViewModel::openGuide() {
    if (_active(m_state.guide) || m_state.openGuideLinkShown) _call(m_actions.openGuide);
}

void TransportBarViewModel::openAudioTracks() {
    if (_active(m_state.audioTracks)) _call(m_actions.openAudioTracks);
}

void TransportBarViewModel::openSubtitleTracks() {
    if (_active(m_state.subtitleTracks)) _call(m_actions.openSubtitleTracks);
}

void TransportBarViewModel::toggleDesktopPip() {
    if (_active(m_state.pip)) _call(m_actions.toggleDesktopPip);
}

void TransportBarViewModel::toggleTheaterMode() {
    if (_active(m_state.theater)) _call(m_actions.toggleTheaterMode);
}

void TransportBarViewModel::toggleFullscreen() {
    _call(m_actions.toggleFullscreen);
}

void TransportBarViewModel::setDraggingSlider(bool dragging) {
    if (m_actions.setDraggingSlider) m_actions.setDraggingSlider(dragging);
}

} // namespace nimbral
