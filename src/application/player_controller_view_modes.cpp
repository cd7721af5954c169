#include "application/player_controller.h"

#include <cmath>

namespace nimbral {

void PlayerController::setFullscreen(bool enabled) {
    if (enabled == m_isFullscreen) return;
    m_isFullscreen = enabled;
    emit changed();
}

void PlayerController::toggleTheaterMode() {
    m_isTheaterMode = !m_isTheaterMode;
    emit changed();
}

void PlayerController::setDesktopPipMode(bool enabled) {
    if (enabled == m_isDesktopPipMode) return;
    if (enabled) {
        m_isFullscreen = false;
        m_isTheaterMode = false;
    }
    m_isDesktopPipMode = enabled;
    emit changed();
}

void PlayerController::restoreFromDesktopPip() {
    const bool wasInPip = m_isDesktopPipMode;
    m_isDesktopPipMode = false;
    // With nothing playing the player is not shown, yet the window left picture-in-picture: views must hear.
    if (!_showPlayerOfActivePlayback() && wasInPip) emit changed();
}

void PlayerController::returnToActivePlayback() {
    _showPlayerOfActivePlayback();
}

bool PlayerController::_showPlayerOfActivePlayback() {
    if (!m_currentSnapshot.activeChannel()) return false;
    _pauseHiddenTvGuideActivity();
    m_isHomeOpen = false;
    m_isDesktopPipMode = false;
    if (!m_activeVodContext) {
        m_isDedicatedPlaybackOpen = false;
        m_selectedSection = ContentSection::liveTv;
    } else {
        m_isDedicatedPlaybackOpen = true;
    }
    emit changed();
    return true;
}

QCoro::Task<> PlayerController::closeDesktopPip() {
    const std::weak_ptr<bool> alive = m_alive;
    m_isDesktopPipMode = false;
    m_isDedicatedPlaybackOpen = false;
    m_isTheaterMode = false;
    co_await stopPlayback();
    if (alive.expired()) co_return;
    emit changed();
}

QCoro::Task<> PlayerController::exitDedicatedPlayback() {
    if (!m_isDedicatedPlaybackOpen) co_return;
    const std::weak_ptr<bool> alive = m_alive;
    co_await _commitActiveVodProgress(true, true, false);
    if (alive.expired()) co_return;
    m_isDedicatedPlaybackOpen = false;
    m_isTheaterMode = false;
    if (m_dedicatedPlaybackReturnSection) m_selectedSection = *m_dedicatedPlaybackReturnSection;
    m_isHomeOpen = m_dedicatedPlaybackReturnsToHome;
    emit changed();
}

bool PlayerController::hasActivePlaybackForPip() const {
    return m_currentSnapshot.activeChannel() && m_currentSnapshot.status() != PlaybackStatus::idle;
}

std::optional<QRectF> PlayerController::savedPipLogicalBounds() const {
    const PlaybackPreferences::Fields &saved = m_playbackPreferences.fields();
    if (!saved.savedPipLeft || !saved.savedPipTop || !saved.savedPipWidth || !saved.savedPipHeight) return std::nullopt;
    if (!(*saved.savedPipWidth > 0) || !(*saved.savedPipHeight > 0)) return std::nullopt;
    return QRectF(*saved.savedPipLeft, *saved.savedPipTop, *saved.savedPipWidth, *saved.savedPipHeight);
}

QCoro::Task<> PlayerController::savePipWindowBounds(QRectF bounds) {
    // Size from the edges as given, so that rounding the two edges cannot change it by one.
    const double width = bounds.right() - bounds.left();
    const double height = bounds.bottom() - bounds.top();
    if (!(width > 0) || !(height > 0)) co_return;
    // A non-finite edge would be written as JSON null and never compare equal, so it is not a position.
    if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(width) ||
        !std::isfinite(height))
        co_return;

    // std::round takes halves away from zero, as every window geometry does.
    PlaybackPreferences::Changes rounded;
    rounded.savedPipLeft = std::round(bounds.left());
    rounded.savedPipTop = std::round(bounds.top());
    rounded.savedPipWidth = std::round(width);
    rounded.savedPipHeight = std::round(height);
    const PlaybackPreferences::Fields &saved = m_playbackPreferences.fields();
    if (saved.savedPipLeft == rounded.savedPipLeft && saved.savedPipTop == rounded.savedPipTop &&
        saved.savedPipWidth == rounded.savedPipWidth && saved.savedPipHeight == rounded.savedPipHeight)
        co_return;

    // In memory before the first wait, so a call made meanwhile compares against these bounds.
    m_playbackPreferences = m_playbackPreferences.copyWith(rounded);
    co_await _savePlaybackPreferences(m_playbackPreferences);
}

QCoro::Task<> PlayerController::resetSavedPipWindowBounds() {
    PlaybackPreferences::Changes cleared;
    cleared.clearSavedPipBounds = true;
    co_await updatePlaybackPreferences(m_playbackPreferences.copyWith(cleared));
}

} // namespace nimbral
