/*
 * Gathers the state of the player, the home screen and the host into m_inputs and derives from it
 * the value groups and child view models that the stage's QML reads. Changes enter through
 * _recompute(), at once or by a queued call, which refreshes the inputs, the video output and the
 * controls' visibility before _publish() works out the rest. A new stage size, text scale or
 * overlay measurement publishes from the inputs already held. User actions run the other way,
 * through guarded methods to the controller, the host or the home screen. dispose() ends both
 * directions.
 */
#include "presentation/widgets/stage/stage_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/time/clock.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/stage/stage_host.h"

#include <chrono>
#include <cmath>

namespace nimbral {
namespace {

namespace geo = StageOverlayGeometry;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

// The cast drops the fraction: 1,999 microseconds become 1 ms.
qint64 toMs(std::chrono::microseconds value) {
    return duration_cast<milliseconds>(value).count();
}

qint64 programMs(const Instant &instant) {
    return instant.millis();
}

// A missing track and a selected track marked as disabled both mean no subtitles. In
// picture-in-picture the answer is no even with a real track, so the cards leave no room for
// subtitles there.
bool subtitlesActive(const StageInputs &in) {
    const auto &track = in.snapshot.selectedSubtitleTrack();
    return !in.isDesktopPipMode && track && !track->isDisabled();
}

} // namespace

// The lambdas are matched to the action fields by position. Swapping two with the same signature
// would still compile and connect a control to the wrong action. They capture this and are held by
// member objects, which are destroyed together with the stage.
StageViewModel::StageViewModel(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n, StageHost &host,
                               PlaybackTimerSource &timers, GuideOpener openGuide, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_l10n(l10n), m_host(host),
      m_openGuide(std::move(openGuide)), m_status(StageStatusActions{
                                                      [this] { stop(); },
                                                      [this](bool enabled) { setAutoRetryEnabled(enabled); },
                                                      [this] { retry(); },
                                                      [this] { cancelPendingRetry(); },
                                                      [this] { nextChannel(); },
                                                      [this] { backToLibrary(); },
                                                      [this] { toggleFullscreen(); },
                                                  },
                                                  this),
      m_transport(TransportBarActions{
                      [this] { previousChannel(); },
                      [this] { nextChannel(); },
                      [this] { skipBackward(); },
                      [this] { skipForward(); },
                      [this] { togglePlayPause(); },
                      [this] { retry(); },
                      [this] { stop(); },
                      [this] { playNextEpisode(); },
                      [this] { toggleMute(); },
                      [this](double volume) { setVolume(volume); },
                      [this](qint64 positionMs) { seek(positionMs); },
                      [this] { this->openGuide(); },
                      [this] { openAudioTracks(); },
                      [this] { openSubtitleTracks(); },
                      [this] { toggleDesktopPip(); },
                      [this] { toggleTheaterMode(); },
                      [this] { toggleFullscreen(); },
                      [this](bool dragging) { setDraggingSlider(dragging); },
                  },
                  this),
      m_upNext(UpNextActions{[this] { requestStageFocus(); }, [this] { playNextEpisode(); },
                             [this] { dismissUpNextPrompt(); }, [this] { cancelNextEpisodeCountdown(); }},
               this),
      m_pipChrome(PipChromeActions{[this] { togglePlayPause(); }, [this] { retry(); }, [this] { toggleMute(); },
                                   [this](double volume) { setVolume(volume); }, [this] { restoreFromMiniOrPip(); },
                                   [this] { closeMiniOrPip(); }, [this] { startWindowDrag(); },
                                   [this](int edge) { startWindowResize(edge); },
                                   [this](int edge, double dx, double dy) { resizePipWindowByDelta(edge, dx, dy); },
                                   [this] { endWindowResize(); }, [this](bool larger) { stepPipWindowSize(larger); }},
                  this),
      m_positionTimer(timers.createTimer(QString::fromLatin1(kPositionTimerName))) {
    // Must come first, since _revealKey() and _activelyPlaying() read m_inputs to set up the
    // visibility below.
    m_inputs = gatherStageInputs(m_controller, m_home, m_host, m_l10n.localizations());
    // Has to exist before the first _publish(), which reads controlsShown() through this pointer.
    // Its callback publishes without gathering, because only the visibility has changed.
    m_visibility = std::make_unique<ControlsVisibility>(timers, _revealKey(), _activelyPlaying(), [this] {
        if (!m_disposed) _publish();
    });
    _followVideoOutput();
    _publish();

    // Controller and language changes go through the queue, so a burst of them costs one
    // recompute. Snapshot, dialog and interaction changes are taken over at once.
    connect(&m_controller, &PlayerController::changed, this, &StageViewModel::_scheduleRecompute);
    connect(&m_controller.playbackNotifier(), &PlaybackNotifier::valueChanged, this, &StageViewModel::_recompute);
    connect(&m_home, &HomeScreenState::trackedDialogOpenChanged, this, &StageViewModel::_recompute);
    connect(&m_home, &HomeScreenState::interactionCountChanged, this, &StageViewModel::_recompute);
    connect(&m_l10n, &L10nBridge::languageChanged, this, &StageViewModel::_scheduleRecompute);
}

StageViewModel::~StageViewModel() {
    dispose();
}

void StageViewModel::dispose() {
    if (m_disposed) return;
    // Set before anything is taken down, so that queued calls and timer callbacks still on their
    // way find the flag and return. It also makes a second call harmless, as when the destructor
    // follows an explicit dispose().
    m_disposed = true;
    disconnect(&m_controller, nullptr, this, nullptr);
    disconnect(&m_controller.playbackNotifier(), nullptr, this, nullptr);
    disconnect(&m_home, nullptr, this, nullptr);
    disconnect(&m_l10n, nullptr, this, nullptr);
    m_visibility->dispose();
    m_positionTimer->stop();
}

MpvVideoOutput *StageViewModel::videoOutput() const {
    // Null when there is no output or when the engine supplies one of another type.
    return dynamic_cast<MpvVideoOutput *>(m_output.get());
}

void StageViewModel::_scheduleRecompute() {
    // Merges requests: three controller changes within one event handler post a single call, which
    // runs from the event loop once that handler is done. With this as its context, Qt drops the
    // call if the stage is destroyed first.
    if (m_recomputePosted || m_disposed) return;
    m_recomputePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so a change raised during the recompute can post another
            // one instead of being lost.
            m_recomputePosted = false;
            _recompute();
        },
        Qt::QueuedConnection);
}

void StageViewModel::_recompute() {
    if (m_disposed) return;
    // Everything published afterwards reads this one set of inputs, so the groups agree with each
    // other.
    m_inputs = gatherStageInputs(m_controller, m_home, m_host, m_l10n.localizations());
    _followVideoOutput();
    // A changed reveal key publishes through the visibility's callback; publish here in any case for the
    // values the key leaves out.
    m_visibility->update(_revealKey(), _activelyPlaying());
    _publish();
}

void StageViewModel::_followVideoOutput() {
    std::shared_ptr<VideoOutput> output = m_controller.engine().videoController();
    // Compares addresses, so only a different output object is announced. The member shares
    // ownership, which keeps the raw pointer from videoOutput() valid for as long as that output
    // is current.
    if (output == m_output) return;
    m_output = std::move(output);
    emit videoOutputChanged();
}

// Position and volume are not part of the key, so their ticks leave it equal. Without an active
// channel the channel id keeps its default.
RevealKey StageViewModel::_revealKey() const {
    const PlaybackSnapshot &s = m_inputs.snapshot;
    RevealKey key;
    key.status = s.status();
    if (s.activeChannel()) key.channelId = s.activeChannel()->id();
    key.isLive = s.isLiveStream();
    key.isTheaterMode = m_inputs.isTheaterMode;
    key.isFullscreen = m_inputs.isFullscreen;
    key.isDesktopPipMode = m_inputs.isDesktopPipMode;
    key.isTopMenuOpen = m_inputs.isTopMenuOpen;
    key.topMenuRevision = m_inputs.topMenuRevision;
    return key;
}

bool StageViewModel::_activelyPlaying() const {
    return m_inputs.snapshot.status() == PlaybackStatus::playing && m_inputs.snapshot.activeChannel();
}

// The groups are built in order of dependence: the layout reads the flags, the status inputs read
// the controls flag, and the transport bar and the cards read the layout. Moving a block up would
// feed it default values.
void StageViewModel::_publish() {
    if (m_disposed) return;
    const StageInputs &in = m_inputs;
    const PlaybackSnapshot &s = in.snapshot;
    const bool hasChannel = s.activeChannel() != nullptr;

    StageFlags flags;
    flags.status = static_cast<int>(s.status());
    flags.hasActiveChannel = hasChannel;
    flags.activelyPlaying = _activelyPlaying();
    // Comes from the visibility object and not from the inputs, so _recompute() has to update that
    // object before it publishes.
    flags.controlsShown = m_visibility->controlsShown();
    // A running countdown takes precedence over the prompt, and without a label there is no
    // episode to name.
    flags.upNextShown = in.isUpNextPromptVisible && !in.nextEpisodeCountdownSeconds && in.hasPlayNextEpisode &&
                        in.nextEpisodeLabel.has_value();
    flags.countdownShown = in.nextEpisodeCountdownSeconds.has_value() && in.hasPlayNextEpisode;
    flags.onDemandPlayback = hasChannel && !s.isLiveStream();
    flags.liveStripShown = hasChannel && s.isLiveStream() && !in.hasBackToLibrary;
    // A way back to the library is enough for the banner, even with no active channel.
    flags.topBannerShown = hasChannel || in.hasBackToLibrary;
    flags.subtitlesActive = subtitlesActive(in);
    // The pointer stays visible while either card is up, since the user may want to click it.
    flags.cursorHidden = flags.activelyPlaying && !flags.controlsShown && !flags.upNextShown && !flags.countdownShown;
    flags.hasPlaylist = in.hasPlaylist;
    flags.canSwitchChannels = in.canSwitchChannels;
    flags.autoRetryEnabled = in.autoRetryEnabled;
    flags.isTheaterMode = in.isTheaterMode;
    flags.isFullscreen = in.isFullscreen;
    flags.isDesktopPipMode = in.isDesktopPipMode;
    flags.isTopMenuOpen = in.isTopMenuOpen;
    flags.hasBackToLibrary = in.hasBackToLibrary;
    flags.hasPlayNextEpisode = in.hasPlayNextEpisode;
    flags.isUpNextPromptVisible = in.isUpNextPromptVisible;
    flags.hasOpenGuide = in.hasOpenGuide;
    flags.canMakePipSmaller = in.canMakePipSmaller;
    flags.canMakePipLarger = in.canMakePipLarger;

    StageTexts texts;
    texts.backToLibraryLabel = in.backToLibraryLabel.value_or(QString());
    texts.nextEpisodeLabel = in.nextEpisodeLabel.value_or(QString());
    texts.nextEpisodeThumbnailUrl = in.nextEpisodeThumbnailUrl.value_or(QString());
    texts.nextEpisodeCountdownSeconds = in.nextEpisodeCountdownSeconds.value_or(-1);
    // texts starts from defaults on every publish, so when a programme goes away its title and
    // times go with it.
    if (in.nowProgram) {
        texts.hasNowProgram = true;
        texts.nowProgramTitle = in.nowProgram->title();
        texts.nowProgramStartMs = programMs(in.nowProgram->startUtc());
        texts.nowProgramEndMs = programMs(in.nowProgram->endUtc());
    }
    if (in.nextProgram) {
        texts.hasNextProgram = true;
        texts.nextProgramTitle = in.nextProgram->title();
        texts.nextProgramStartMs = programMs(in.nextProgram->startUtc());
        texts.nextProgramEndMs = programMs(in.nextProgram->endUtc());
    }

    StageLayout layout;
    layout.stageWidth = geo::stageWidth(m_availableWidth);
    layout.stageHeight = geo::stageHeight(m_availableHeight);
    layout.textScale = geo::textScale(m_platformTextScale);
    layout.subtitleFontSize = in.subtitleFontSize;
    // The held value replaces a nearly equal new one before bottomOffset is computed, so both stay
    // unchanged. With 62.400 held, a new 62.405 is dropped. As the comparison is with the held
    // value, a series of small steps still gets through once their sum is large enough.
    layout.subtitleClearance = geo::subtitleClearance(in.subtitleFontSize);
    // Clearance moves under 0.01 do not move the cards.
    if (!geo::clearanceChangeNeedsRelayout(m_layout.subtitleClearance, layout.subtitleClearance))
        layout.subtitleClearance = m_layout.subtitleClearance;
    // The braces fill the inputs by position, and the first three are all bools, so a wrong order
    // would compile unnoticed.
    layout.transportBarEstimate = geo::estimateTransportBarHeight(
        {flags.liveStripShown, flags.onDemandPlayback, in.hasPlayNextEpisode, layout.stageWidth, layout.textScale});
    // Carries both the estimate and the measured heights, because the measured bar height is 0
    // until a layout has reported one.
    const geo::CardPlacementInputs placement{
        flags.isDesktopPipMode,   flags.controlsShown,         flags.topBannerShown,
        flags.subtitlesActive,    layout.stageHeight,          layout.textScale,
        layout.subtitleClearance, layout.transportBarEstimate, m_measured};
    layout.bottomOffset = geo::bottomOffset(placement);
    layout.cardsCompact = geo::isCardCompact(placement);

    StageStatusInputs statusInputs;
    statusInputs.hasPlaylist = in.hasPlaylist;
    statusInputs.canSwitchChannels = in.canSwitchChannels;
    statusInputs.autoRetryEnabled = in.autoRetryEnabled;
    statusInputs.isFullscreen = in.isFullscreen;
    statusInputs.controlsShown = flags.controlsShown;
    statusInputs.hasBackToLibrary = in.hasBackToLibrary;
    statusInputs.backToLibraryLabel = in.backToLibraryLabel;

    StagePosition position;
    position.positionMs = toMs(s.position());
    position.durationMs = toMs(s.duration());
    position.bufferMs = toMs(s.buffer());
    position.bufferPercentage = s.bufferPercentage();
    position.volume = s.volume();
    position.isMuted = s.isMuted();

    // Here and below, the member is replaced before the signal goes out, because QML reads the
    // getter while the signal is being delivered.
    if (flags != m_flags) {
        m_flags = flags;
        emit flagsChanged();
    }
    if (texts != m_texts) {
        m_texts = texts;
        emit textsChanged();
    }
    if (layout != m_layout) {
        m_layout = layout;
        emit layoutChanged();
    }
    // No comparison is needed here, as the status view model drops an equal state itself.
    m_status.setState(computeStageStatus(s, statusInputs, m_l10n.localizations()));
    // The bar's row spans the stage inside its 12 px side insets.
    m_transport.setState(computeTransportBar({in, flags.liveStripShown, layout.stageWidth - 24, layout.textScale},
                                             m_l10n.localizations()));
    m_pipChrome.setState(computePipChrome({s, in.canMakePipSmaller, in.canMakePipLarger}, m_l10n.localizations()));
    m_upNext.setState(computeUpNext({in, layout.stageWidth, layout.stageHeight, layout.textScale, layout.cardsCompact},
                                    m_l10n.localizations()));
    // The order matters: the transport position is computed from m_position, which this call may
    // just have replaced, and the subtitle lift reads the flags stored above.
    _publishPosition(position);
    _publishTransportPosition();
    _liftSubtitlesAboveTheBar();
}

void StageViewModel::_liftSubtitlesAboveTheBar() {
    // Stays 0 when no bar is on show. Picture-in-picture uses its own reported bar height and does
    // not ask whether the controls are shown.
    double barHeight = 0;
    if (m_flags.isDesktopPipMode) barHeight = m_pipControlBarHeight;
    else if (m_flags.controlsShown) barHeight = m_measured.transportBar;
    const PlaybackSnapshot &s = m_inputs.snapshot;
    // Both sizes must be known and the height positive, which rules out a division by zero. The
    // casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would give 1.
    // The 0 stands for an unknown shape.
    const double aspect = s.videoWidth() && s.videoHeight() && *s.videoHeight() > 0
                              ? double(*s.videoWidth()) / double(*s.videoHeight())
                              : 0;
    // Gets the available size as reported and not the layout's size, in which 1280 by 720 replaces
    // an unbounded extent.
    const double lift = geo::subtitleLift(
        {barHeight, m_availableWidth, m_availableHeight, aspect, PlaybackEngine::kMaxSubtitleLift});
    // Far below a pixel of any picture: only a real move of the bar reaches libmpv.
    if (std::abs(lift - m_subtitleLift) < 1e-4) return;
    // Holds the last lift sent, not the last one computed, so small moves add up until they pass
    // the limit. With 0.2 sent, 0.20005 is skipped and 0.2002 goes out.
    m_subtitleLift = lift;
    _run(m_controller.engine().setSubtitleLift(lift), "setSubtitleLift");
}

// Works from the published m_position, so the bar never runs ahead of the position group. The
// clock is read on each call, so the result can change while the position stands still.
void StageViewModel::_publishTransportPosition() {
    m_transport.setPosition(
        computeTransportBarPosition(m_position, m_inputs.nowProgram, m_controller.clock().now().toLocal()));
}

// The first change goes out at once and starts the timer; those that follow while it runs
// overwrite each other in m_pendingPosition. With ticks every 30 ms and an interval of 100 ms, the
// tick at 0 is published, those at 30, 60 and 90 are held, and the one from 90 goes out when the
// timer fires.
void StageViewModel::_publishPosition(const StagePosition &next) {
    // A change of volume or mute skips the wait, so the slider and the mute button respond without
    // delay. The position from the same snapshot goes out with it.
    const bool audioChanged = next.volume != m_position.volume || next.isMuted != m_position.isMuted;
    if (!audioChanged && m_positionTimer->isActive()) {
        m_pendingPosition = next;
        return;
    }
    // A value still held is older than this one, and the timer would otherwise publish it later
    // and move the position back.
    m_pendingPosition.reset();
    if (next == m_position) return;
    m_position = next;
    emit positionChanged();
    m_positionTimer->start(kPositionInterval, false, [this] { _onPositionTimer(); });
}

void StageViewModel::_onPositionTimer() {
    // Nothing held means that no newer values came during the interval, so the next change can go
    // out at once. _publishPosition() holds values back while the timer is active, so this
    // callback relies on the timer being inactive when it runs.
    if (m_disposed || !m_pendingPosition) return;
    const StagePosition next = *m_pendingPosition;
    m_pendingPosition.reset();
    _publishPosition(next);
    // The bar has a position state of its own, which would otherwise stay behind until the next
    // full publish.
    _publishTransportPosition();
}

void StageViewModel::setStageSize(double width, double height) {
    // An infinite extent equals itself, so a repeated unbounded size is dropped too.
    if (width == m_availableWidth && height == m_availableHeight) return;
    m_availableWidth = width;
    m_availableHeight = height;
    _publish();
}

void StageViewModel::setTextScale(double scale) {
    if (scale == m_platformTextScale) return;
    // Stored as the platform gave it; the limits are applied in _publish().
    m_platformTextScale = scale;
    _publish();
}

void StageViewModel::reportOverlayMetrics(double transportBarHeight, double topBannerHeight) {
    // This test also stores the accepted heights in m_measured, so it has to come before the check
    // of the posted flag. A second report in the same frame is then still covered by the publish
    // already waiting.
    if (m_disposed || !geo::acceptMetricsReport(m_measured, transportBarHeight, topBannerHeight)) return;
    // The report comes from inside a layout: recompute once after it, never from within.
    if (m_publishPosted) return;
    m_publishPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a report caused by this publish can post the next one. Publishing
            // is enough, because only measurements have changed and the gathered inputs still
            // hold.
            m_publishPosted = false;
            _publish();
        },
        Qt::QueuedConnection);
}

void StageViewModel::reportPipControlBarHeight(double height) {
    if (m_disposed || height == m_pipControlBarHeight) return;
    m_pipControlBarHeight = height;
    // Only the subtitle lift depends on this height, so the rest is not published again.
    _liftSubtitlesAboveTheBar();
}

// Uses no member state: all that the result depends on arrives as an argument, so a QML binding is
// evaluated again whenever one of these values changes.
QPointF StageViewModel::placeCard(double stageWidth, double stageHeight, bool controlsShown, bool subtitlesActive,
                                  double subtitleClearance, double transportBarHeight, double topBannerHeight,
                                  double cardX, double cardWidth, double cardHeight) const {
    const geo::StackMetrics metrics{geo::stageWidth(stageWidth),
                                    geo::stageHeight(stageHeight),
                                    controlsShown,
                                    subtitlesActive,
                                    subtitleClearance,
                                    transportBarHeight,
                                    topBannerHeight};
    // Passes a list of one card, and the access to front() below relies on getting one position
    // back for it.
    const auto placed = geo::placeCards(metrics, {{cardX, cardWidth, cardHeight}});
    return {placed.front().x, placed.front().y};
}

void StageViewModel::pointerEntered() {
    m_visibility->pointerActivity();
}

void StageViewModel::pointerMoved(double x, double y) {
    m_visibility->pointerActivity(QPointF(x, y));
}

// A press also moves the keyboard focus to the stage, which entering or moving the pointer does
// not.
void StageViewModel::pointerPressed() {
    requestStageFocus();
    m_visibility->pointerActivity();
}

void StageViewModel::videoTapped() {
    requestStageFocus();
    m_visibility->pointerActivity();
}

void StageViewModel::videoDoubleTapped() {
    if (m_inputs.isDesktopPipMode)
        restoreFromMiniOrPip();
    else
        toggleFullscreen();
}

// The result tells the caller whether a window drag was requested; outside picture-in-picture the
// gesture has no effect here.
bool StageViewModel::videoPanStarted() {
    if (!m_inputs.isDesktopPipMode || m_disposed) return false;
    startWindowDrag();
    return true;
}

void StageViewModel::setHoveringControls(bool hovering) {
    m_visibility->setHoveringControls(hovering);
}

void StageViewModel::setDraggingSlider(bool dragging) {
    m_visibility->setDraggingSlider(dragging);
}

// Starts the task without waiting for it, so a failure is only logged and the calling action
// cannot report it. The handler captures the logger and not the stage, so it may run after the
// stage is gone, but the controller's logger must still exist by then.
void StageViewModel::_run(QCoro::Task<> task, const char *what) {
    SafeLogger &logger = m_controller.logger();
    const QString action = QString::fromLatin1(what);
    async::runDetached(std::move(task), [&logger, action](const QString &failure) {
        logger.warning(QStringLiteral("VideoStage"), action + QStringLiteral(" failed: ") + failure);
    });
}

// This and the actions below do nothing after dispose(), so a late click cannot reach the
// controller or the host. They set no state themselves; the result comes back through the signals
// connected in the constructor.
void StageViewModel::togglePlayPause() {
    if (!m_disposed) _run(m_controller.togglePlayPause(), "togglePlayPause");
}

void StageViewModel::stop() {
    if (!m_disposed) _run(m_controller.stopPlayback(), "stopPlayback");
}

void StageViewModel::previousChannel() {
    if (!m_disposed) _run(m_controller.previousChannel(), "previousChannel");
}

void StageViewModel::nextChannel() {
    if (!m_disposed) _run(m_controller.nextChannel(), "nextChannel");
}

void StageViewModel::skipBackward() {
    if (!m_disposed) _run(m_controller.skipBackward(), "skipBackward");
}

void StageViewModel::skipForward() {
    if (!m_disposed) _run(m_controller.skipForward(), "skipForward");
}

void StageViewModel::setVolume(double volume) {
    if (!m_disposed) _run(m_controller.setVolume(volume), "setVolume");
}

void StageViewModel::toggleMute() {
    if (!m_disposed) _run(m_controller.toggleMute(), "toggleMute");
}

void StageViewModel::seek(qint64 positionMs) {
    if (!m_disposed) _run(m_controller.seek(milliseconds(positionMs)), "seek");
}

void StageViewModel::openAudioTracks() {
    if (!m_disposed) m_host.openAudioTracks();
}

void StageViewModel::openSubtitleTracks() {
    if (!m_disposed) m_host.openSubtitleTracks();
}

void StageViewModel::retry() {
    if (!m_disposed) _run(m_controller.retryCurrentChannel(), "retryCurrentChannel");
}

void StageViewModel::cancelPendingRetry() {
    if (!m_disposed) m_controller.cancelPendingRetry();
}

void StageViewModel::setAutoRetryEnabled(bool enabled) {
    if (!m_disposed) m_controller.setAutoRetryEnabled(enabled);
}

void StageViewModel::toggleTheaterMode() {
    if (!m_disposed) m_controller.toggleTheaterMode();
}

void StageViewModel::toggleFullscreen() {
    if (!m_disposed) m_host.toggleFullscreen();
}

void StageViewModel::toggleDesktopPip() {
    if (!m_disposed) m_host.toggleDesktopPip();
}

void StageViewModel::restoreFromMiniOrPip() {
    if (!m_disposed) m_host.restoreFromMiniOrPip();
}

void StageViewModel::closeMiniOrPip() {
    if (!m_disposed) m_host.closeMiniOrPip();
}

void StageViewModel::startWindowDrag() {
    if (!m_disposed) m_host.startWindowDrag();
}

void StageViewModel::startWindowResize(int edge) {
    if (!m_disposed) m_host.startWindowResize(edge);
}

void StageViewModel::resizePipWindowByDelta(int edge, double dx, double dy) {
    if (!m_disposed) m_host.resizePipWindowByDelta(edge, QPointF(dx, dy));
}

void StageViewModel::endWindowResize() {
    if (!m_disposed) m_host.endWindowResize();
}

void StageViewModel::stepPipWindowSize(bool larger) {
    if (!m_disposed) m_host.stepPipWindowSize(larger);
}

void StageViewModel::playNextEpisode() {
    // Repeats the condition for showing the control, because a request can still arrive after the
    // next episode has gone.
    if (!m_disposed && m_inputs.hasPlayNextEpisode) _run(m_controller.playNextEpisode(), "playNextEpisode");
}

void StageViewModel::dismissUpNextPrompt() {
    if (!m_disposed) m_controller.dismissUpNextPrompt();
}

void StageViewModel::cancelNextEpisodeCountdown() {
    if (!m_disposed) m_controller.cancelNextEpisodeCountdown();
}

void StageViewModel::openGuide() {
    if (m_disposed || !m_inputs.hasOpenGuide || !m_openGuide) return;
    requestStageFocus();
    // Asks the controller for its current snapshot instead of using m_inputs, which may be waiting
    // for a queued recompute. Without an active channel the one selected in the guide is used; if
    // that is missing as well, the opener receives null.
    ChannelPtr channel = m_controller.currentSnapshot().activeChannel();
    if (!channel) channel = m_controller.selectedGuideChannel();
    m_openGuide(std::move(channel));
}

void StageViewModel::backToLibrary() {
    // The inputs are tested again here, so a call from outside the banner has no effect when there
    // is no library to return to.
    if (!m_disposed && m_inputs.hasBackToLibrary) _run(m_controller.exitDedicatedPlayback(), "exitDedicatedPlayback");
}

void StageViewModel::requestStageFocus() {
    if (!m_disposed) m_home.requestStageFocus();
}

} // namespace nimbral
