#pragma once

#include "domain/models/ordered_map.h"
#include "domain/playback/playback_engine.h"
#include "infrastructure/playback/playback_timer.h"
#include "infrastructure/playback/player_track_list.h"
#include "infrastructure/playback/wait_list.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

class MpvCore;
class MpvVideoOutput;
class SafeLogger;
struct MpvFileEnd;

struct MpvPlaybackEngineSettings {
    // "libmpv" renders through the video item; "null" shows no picture anywhere (headless runs).
    QString videoOutput = QStringLiteral("libmpv");
    // Empty leaves libmpv's choice; "null" for headless runs.
    QString audioOutput;
    // libmpv's "audio-device" ("alsa/name"); empty leaves libmpv's choice. Tests name one that cannot open.
    QString audioDevice;
    // Null: timers on the Qt event loop.
    std::shared_ptr<PlaybackTimerSource> timers;
    // When libmpv is loaded; null: MpvLibrary::loaded.
    std::function<QFuture<void>()> libraryLoaded;
};

// The player on libmpv. Every state change is published synchronously on snapshots(); operations never
// report a failure to their caller except a player that cannot be created (initialize, and the first
// open). UI thread only.
class MpvPlaybackEngine final : public QObject, public PlaybackEngine {
    Q_OBJECT
public:
    static const QString kLogTag;
    static constexpr std::chrono::milliseconds kOpenWatchdogDelay{18000};
    static constexpr std::chrono::milliseconds kTelemetryInterval{5000};
    static constexpr std::chrono::milliseconds kHardwareSampleDelay{250};

    // The logger must outlive the engine.
    explicit MpvPlaybackEngine(SafeLogger &logger, MpvPlaybackEngineSettings settings = {});
    ~MpvPlaybackEngine() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> open(PlaybackRequest request) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> togglePlayPause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(std::chrono::microseconds position) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setMuted(bool muted) override;
    QCoro::Task<> toggleMute() override;
    QCoro::Task<> selectAudioTrack(MediaTrackInfo track) override;
    QCoro::Task<> selectSubtitleTrack(MediaTrackInfo track) override;
    QCoro::Task<> setSubtitleFontSize(double size) override;
    QCoro::Task<> setHardwareAccelerationEnabled(bool enabled) override;
    QCoro::Task<> setSubtitleLift(double shareOfHeight) override;
    void setDiagnosticsSamplingEnabled(bool enabled) override;
    std::shared_ptr<VideoOutput> videoController() const override;

    // Writes libmpv's "hwdec" as given ("auto-safe", "no", or a named decoder); a failure is ignored.
    QCoro::Task<> setMpvHwdecProperty(QString value);
    bool diagnosticsSamplingEnabled() const override { return m_diagnosticsSamplingEnabled; }
    // The eighteen raw diagnostics properties, trimmed, "" for each that cannot be read; empty without a player.
    QCoro::Task<OrderedMap<QString, QString>> queryMpvDiagnostics();

private:
    // The end of libmpv's load of one playlist entry: loaded, ended, or given up by a newer load.
    struct LoadWait {
        int64_t entryId = 0;
        bool finished = false;
        std::coroutine_handle<> waiter;
    };
    // Awaited through a named local only: GCC 12 destroys a temporary in a co_await operand twice.
    struct LoadWaitAwaiter {
        std::shared_ptr<LoadWait> wait;
        bool await_ready() const noexcept { return wait->finished; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wait->waiter = waiter; }
        void await_resume() const noexcept {}
    };

    // Lifecycle and open.
    QCoro::Task<> _configureNativeMpvProperties(QString hwdecMode);
    void _emit(const PlaybackSnapshot &snapshot);
    void _emitChanges(const PlaybackSnapshot::Changes &changes);
    void _armOpeningWatchdog(int64_t generation, QString shownAddress);
    void _cancelOpeningWatchdog();
    void _cancelTelemetryTimer();
    void _logInfo(const QString &message);
    QCoro::Task<> _writeSubtitlePosition();
    void _logWarning(const QString &message);
    // Logs the failure of a task started without awaiting, unless the engine is gone by then.
    std::function<void(QString)> _detachedReporter(QString what) const;

    // The player layer over libmpv: its stop and open, and the bookkeeping the events read.
    QCoro::Task<> _playerStop();
    void _playerStopDetached();
    // The file left no longer counts: its track reports and selection answers still on their way are dropped.
    void _forgetFileTracks();
    // False when the load never went out (a newer open or stop, or the watchdog, came first).
    QCoro::Task<bool> _playerOpen(QString address, QStringList headerFields, bool subtitlesOff, int64_t generation);
    // The state and the opening snapshot of a valid request.
    void _leaveCurrentStream();
    void _startOpening(const PlaybackRequest &request, int64_t generation, const QString &shown);
    QCoro::Task<> _playerSetPause(bool paused);
    // A flag of libmpv as it is now; false when libmpv cannot report it.
    QCoro::Task<bool> _playerFlag(QString name);
    QCoro::Task<> _playerSeek(std::chrono::microseconds position);
    void _finishLoadWait();

    // Events, tracks and errors.
    void _bindPlayerStreams();
    void _onPropertyChanged(const QString &name, const QVariant &value);
    void _onLogMessage(const QString &level, const QString &module, const QString &text);
    void _onFileStarted(qint64 entryId);
    void _onFileLoaded();
    void _onPlaybackRestarted();
    void _onFileEnded(const MpvFileEnd &end);
    void _onPlaying(bool playing);
    // `loading`: the stream has not begun to play yet, so waiting is no stall.
    void _onBuffering(bool buffering, bool loading = false);
    // Paused for the engine: asked to pause, or libmpv holds a started stream paused.
    bool _isPaused() const;
    // When the pause is over: reads libmpv's buffering state and publishes playing or buffering.
    bool _resumeIfPauseEnded(bool wasPaused);
    QCoro::Task<> _publishResumedState(int64_t generation);
    void _onBufferingPercentage(double percentage);
    void _onPosition(std::chrono::microseconds position);
    void _onDuration(std::chrono::microseconds duration);
    void _onBuffer(std::chrono::microseconds buffer);
    void _onVideoParams(const QVariant &params);
    void _onWidth(std::optional<int64_t> width);
    void _onHeight(std::optional<int64_t> height);
    void _onCompleted(bool completed);
    void _onError(const QString &text);
    void _syncTracks(const PlayerTrackList &tracks, const PlayerTrackSelection &selection);
    void _handleEngineError(const QString &text);
    PlaybackError _classifyError(const QString &sanitizedText) const;
    void _applyPendingInitialSeekIfReady();
    void _onOpeningWatchdogExpired(int64_t generation, const QString &shownAddress);
    QString _channelNameOrStream() const;

    // Diagnostics and telemetry.
    void _startTelemetrySampler();
    QCoro::Task<> _sampleMpvTelemetry(int64_t generation, bool forced);
    void _sampleDetached(int64_t generation, bool forced);

    SafeLogger &m_logger;
    MpvPlaybackEngineSettings m_settings;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::unique_ptr<MpvCore> m_player;
    std::shared_ptr<MpvVideoOutput> m_videoController;
    PlaybackSnapshot m_currentSnapshot;
    double m_lastNonZeroVolume = 85.0;
    double m_subtitleFontSize = 24.0;
    double m_subtitleLift = 0;
    bool m_hardwareAccelerationEnabled = true;
    bool m_diagnosticsSamplingEnabled = false;
    int64_t m_openGeneration = 0;
    std::unique_ptr<PlaybackTimer> m_openingWatchdog;
    std::unique_ptr<PlaybackTimer> m_telemetryTimer;
    std::unique_ptr<PlaybackTimer> m_hardwareSampleDelay;
    std::optional<std::chrono::microseconds> m_pendingInitialSeek;
    bool m_hasStarted = false;
    bool m_isOpening = false;
    int64_t m_isOpeningGeneration = 0; // the open that set m_isOpening

    // Player-layer state.
    PlayerTrackList m_playerTracks = PlayerTrackList::syntheticOnly();
    PlayerTrackSelection m_playerSelection;
    int64_t m_tracksEpoch = 0; // raised whenever the player leaves a file
    bool m_playerPaused = true;
    // Set by pause() until play(), a toggle to play or the next open: libmpv's own "pause" may lag behind.
    bool m_pauseRequested = false;
    bool m_playerEofReached = false;
    QString m_playerLastAddress; // the last address given to libmpv's load
    std::optional<int64_t> m_playerWidth;
    std::optional<int64_t> m_playerHeight;
    int64_t m_currentEntryId = 0;
    bool m_fileActive = false;      // between libmpv's start and end of m_currentEntryId
    bool m_playerRestarted = false; // libmpv has begun to play m_currentEntryId
    WaitList m_fileEnds;            // stops waiting for the file they ended
    WaitList m_renderWaits;         // loads held back until the video item's render context exists
    WaitList m_initialization;      // opens that came while the player was being set up
    bool m_initializing = false;
    std::shared_ptr<LoadWait> m_loadWait;
};

} // namespace nimbral
