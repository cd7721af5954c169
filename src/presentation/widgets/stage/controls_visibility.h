#pragma once

#include "domain/playback/playback_status.h"

#include <QPointF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class PlaybackTimer;
class PlaybackTimerSource;

// The stage facts whose change reveals the controls. Position, volume, buffer level and tracks are not
// among them, so a position tick never brings hidden controls back.
struct RevealKey {
    PlaybackStatus status = PlaybackStatus::idle;
    std::optional<QString> channelId;
    bool isLive = true;
    bool isTheaterMode = false;
    bool isFullscreen = false;
    bool isDesktopPipMode = false;
    bool isTopMenuOpen = false;
    qint64 topMenuRevision = 0;

    bool operator==(const RevealKey &) const = default;
};

// Shows the stage's controls and hides them 3 s after the last reveal while a channel plays and nothing
// pins them. UI thread only; after dispose() nothing changes and no timer runs.
class ControlsVisibility {
public:
    static constexpr auto kAutoHideDelay = std::chrono::milliseconds(3000);
    static constexpr const char *kTimerName = "stageControlsAutoHide";

    // Starts visible and runs the auto-hide step at once, so a stage created while playing hides after
    // 3 s. `onChanged` is called whenever controlsShown() or controlsVisible() may have changed.
    ControlsVisibility(PlaybackTimerSource &timers, RevealKey initial, bool activelyPlaying,
                       std::function<void()> onChanged);
    ~ControlsVisibility();
    ControlsVisibility(const ControlsVisibility &) = delete;
    ControlsVisibility &operator=(const ControlsVisibility &) = delete;

    bool controlsVisible() const { return m_controlsVisible; }
    // Visible, or pinned.
    bool controlsShown() const { return m_controlsVisible || isPinned(); }
    bool isPinned() const;
    bool isHoveringControls() const { return m_isHoveringControls; }

    // New stage inputs: a changed key reveals.
    void update(const RevealKey &key, bool activelyPlaying);
    // A pointer entered or pressed (no position) or hovered at `position` in stage coordinates. A move of
    // less than 2 px while visible is dropped.
    void pointerActivity(std::optional<QPointF> position = std::nullopt);
    void setHoveringControls(bool hovering);
    void setDraggingSlider(bool dragging);
    void dispose();

private:
    void _revealControlsAndScheduleAutoHide();
    void _syncAutoHideTimer();
    void _onAutoHideTimeout();
    void _setControlsVisible(bool visible);

    std::unique_ptr<PlaybackTimer> m_autoHideTimer;
    std::function<void()> m_onChanged;
    RevealKey m_key;
    bool m_activelyPlaying = false;
    bool m_controlsVisible = true;
    bool m_isHoveringControls = false;
    bool m_isDraggingSlider = false;
    std::optional<QPointF> m_lastPointerPosition;
    bool m_disposed = false;
};

} // namespace nimbral
