#pragma once

#include "infrastructure/playback/mpv_video_output.h"
#include "presentation/widgets/pip/pip_chrome_view_model.h"
#include "presentation/widgets/stage/controls_visibility.h"
#include "presentation/widgets/stage/stage_inputs.h"
#include "presentation/widgets/stage/stage_overlay_geometry.h"
#include "presentation/widgets/stage/stage_state.h"
#include "presentation/widgets/stage/stage_status_view_model.h"
#include "presentation/widgets/stage/transport_bar_view_model.h"
#include "presentation/widgets/stage/up_next_view_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace nimbral {

class HomeScreenState;
class L10nBridge;
class PlaybackTimer;
class PlaybackTimerSource;
class PlayerController;
class StageHost;

// The video stage's view model: its inputs from the controller, the playback notifier and the home
// screen's state, the controls' visibility, the overlay geometry and every action of the stage. Controller
// notifications cost one queued recompute; snapshots apply at once, their position values at most every
// 100 ms. UI thread only; after dispose() nothing changes and no action goes out.
class StageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the stage's view model.")
    Q_PROPERTY(nimbral::StageFlags flags READ flags NOTIFY flagsChanged)
    Q_PROPERTY(nimbral::StageTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(nimbral::StageLayout layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(nimbral::StagePosition position READ position NOTIFY positionChanged)
    Q_PROPERTY(nimbral::StageStatusViewModel *statusModel READ statusModel CONSTANT)
    Q_PROPERTY(nimbral::TransportBarViewModel *transportModel READ transportModel CONSTANT)
    Q_PROPERTY(nimbral::UpNextViewModel *upNextModel READ upNextModel CONSTANT)
    Q_PROPERTY(nimbral::PipChromeViewModel *pipChromeModel READ pipChromeModel CONSTANT)
    Q_PROPERTY(nimbral::MpvVideoOutput *videoOutput READ videoOutput NOTIFY videoOutputChanged)

public:
    static constexpr auto kPositionInterval = std::chrono::milliseconds(100);
    static constexpr const char *kPositionTimerName = "stagePositionThrottle";

    // Opens or toggles the programme guide on a channel (none when nothing is playing or selected).
    using GuideOpener = std::function<void(ChannelPtr)>;

    // Everything given must outlive the view model.
    StageViewModel(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n, StageHost &host,
                   PlaybackTimerSource &timers, GuideOpener openGuide, QObject *parent = nullptr);
    ~StageViewModel() override;

    const StageFlags &flags() const { return m_flags; }
    const StageTexts &texts() const { return m_texts; }
    const StageLayout &layout() const { return m_layout; }
    const StagePosition &position() const { return m_position; }
    StageStatusViewModel *statusModel() { return &m_status; }
    TransportBarViewModel *transportModel() { return &m_transport; }
    UpNextViewModel *upNextModel() { return &m_upNext; }
    PipChromeViewModel *pipChromeModel() { return &m_pipChrome; }
    // The engine's output while it has one that a video item can draw.
    MpvVideoOutput *videoOutput() const;
    const StageInputs &inputs() const { return m_inputs; }
    const StageOverlayGeometry::MeasuredHeights &measuredHeights() const { return m_measured; }

    // Layout facts from QML.
    Q_INVOKABLE void setStageSize(double width, double height);
    Q_INVOKABLE void setTextScale(double scale);
    // Heights of the banner and bar after a layout; a real change recomputes once after the frame.
    Q_INVOKABLE void reportOverlayMetrics(double transportBarHeight, double topBannerHeight);
    // Height of the picture-in-picture window's control bar, which always lies over the picture's bottom.
    Q_INVOKABLE void reportPipControlBarHeight(double height);
    // A card's final place, from this layout's measured bar and banner and the card as laid out. The
    // flags and the clearance come in as arguments so that a QML binding follows them.
    Q_INVOKABLE QPointF placeCard(double stageWidth, double stageHeight, bool controlsShown, bool subtitlesActive,
                                  double subtitleClearance, double transportBarHeight, double topBannerHeight,
                                  double cardX, double cardWidth, double cardHeight) const;

    // Pointer input on the stage and on its video surface.
    Q_INVOKABLE void pointerEntered();
    Q_INVOKABLE void pointerMoved(double x, double y);
    Q_INVOKABLE void pointerPressed();
    Q_INVOKABLE void videoTapped();
    Q_INVOKABLE void videoDoubleTapped();
    // True when the pan starts a window drag (picture-in-picture only).
    Q_INVOKABLE bool videoPanStarted();
    Q_INVOKABLE void setHoveringControls(bool hovering);
    Q_INVOKABLE void setDraggingSlider(bool dragging);

    // Actions of the overlays.
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void previousChannel();
    Q_INVOKABLE void nextChannel();
    Q_INVOKABLE void skipBackward();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void openAudioTracks();
    Q_INVOKABLE void openSubtitleTracks();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void cancelPendingRetry();
    Q_INVOKABLE void setAutoRetryEnabled(bool enabled);
    Q_INVOKABLE void toggleTheaterMode();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void toggleDesktopPip();
    Q_INVOKABLE void restoreFromMiniOrPip();
    Q_INVOKABLE void closeMiniOrPip();
    Q_INVOKABLE void startWindowDrag();
    Q_INVOKABLE void startWindowResize(int edge);
    Q_INVOKABLE void resizePipWindowByDelta(int edge, double dx, double dy);
    Q_INVOKABLE void endWindowResize();
    Q_INVOKABLE void stepPipWindowSize(bool larger);
    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void dismissUpNextPrompt();
    Q_INVOKABLE void cancelNextEpisodeCountdown();
    Q_INVOKABLE void openGuide();
    Q_INVOKABLE void backToLibrary();
    Q_INVOKABLE void requestStageFocus();

    // Reads every input again at once: the host's window answers changed without a notification.
    void rebuild() { _recompute(); }

    void dispose();

signals:
    void flagsChanged();
    void textsChanged();
    void layoutChanged();
    void positionChanged();
    void videoOutputChanged();

private:
    void _scheduleRecompute();
    void _recompute();
    void _publish();
    void _publishPosition(const StagePosition &next);
    void _onPositionTimer();
    void _publishTransportPosition();
    // Subtitles stand above whichever bar lies over the picture's bottom, and go back down when it hides.
    void _liftSubtitlesAboveTheBar();
    void _followVideoOutput();
    void _run(QCoro::Task<> task, const char *what);
    RevealKey _revealKey() const;
    bool _activelyPlaying() const;

    PlayerController &m_controller;
    HomeScreenState &m_home;
    L10nBridge &m_l10n;
    StageHost &m_host;
    GuideOpener m_openGuide;

    StageInputs m_inputs;
    StageFlags m_flags;
    StageTexts m_texts;
    StageLayout m_layout;
    StagePosition m_position;
    std::optional<StagePosition> m_pendingPosition;
    StageStatusViewModel m_status;
    TransportBarViewModel m_transport;
    UpNextViewModel m_upNext;
    PipChromeViewModel m_pipChrome;
    std::unique_ptr<ControlsVisibility> m_visibility;
    std::unique_ptr<PlaybackTimer> m_positionTimer;
    std::shared_ptr<VideoOutput> m_output;

    double m_availableWidth = 1280;
    double m_availableHeight = 720;
    double m_platformTextScale = 1;
    StageOverlayGeometry::MeasuredHeights m_measured;
    double m_pipControlBarHeight = 0;
    double m_subtitleLift = 0; // as last given to the engine
    bool m_recomputePosted = false;
    bool m_publishPosted = false;
    bool m_disposed = false;
};

} // namespace nimbral
