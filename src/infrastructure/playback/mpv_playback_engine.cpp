#include "infrastructure/playback/mpv_playback_engine.h"

#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "core/time/whole_seconds.h"
#include "infrastructure/playback/mpv_core.h"
#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_playback_engine_shared.h"
#include "infrastructure/playback/mpv_player_config.h"
#include "infrastructure/playback/mpv_video_output.h"
#include "infrastructure/playback/playback_error_classifier.h"

#include <QCoro/QCoroFuture>
#include <QSysInfo>
#include <cmath>
#include <utility>

namespace nimbral {

namespace {

using Changes = PlaybackSnapshot::Changes;

// Seek targets are never negative.
double toSeconds(std::chrono::microseconds value) {
    return std::max(0.0, static_cast<double>(value.count()) / 1e6);
}

} // namespace

const QString MpvPlaybackEngine::kLogTag = QStringLiteral("MpvPlaybackEngine");

MpvPlaybackEngine::MpvPlaybackEngine(SafeLogger &logger, MpvPlaybackEngineSettings settings)
    : m_logger(logger), m_settings(std::move(settings)) {
    if (!m_settings.timers) m_settings.timers = std::make_shared<QtPlaybackTimerSource>();
    m_openingWatchdog = m_settings.timers->createTimer(QStringLiteral("openingWatchdog"));
    m_telemetryTimer = m_settings.timers->createTimer(QStringLiteral("telemetryTimer"));
    m_hardwareSampleDelay = m_settings.timers->createTimer(QStringLiteral("hardwareSampleDelay"));
}

MpvPlaybackEngine::~MpvPlaybackEngine() {
    // Suspended operations resume below, see that the engine is gone and return at once.
    *m_alive = false;
    m_openingWatchdog->stop();
    m_telemetryTimer->stop();
    m_hardwareSampleDelay->stop();
    m_initialization.releaseAll(false);
    m_renderWaits.releaseAll(false);
    m_fileEnds.releaseAll(false);
    _finishLoadWait();
    m_player.reset();
    m_videoController.reset();
}

std::shared_ptr<VideoOutput> MpvPlaybackEngine::videoController() const {
    return m_videoController;
}

std::function<void(QString)> MpvPlaybackEngine::_detachedReporter(QString what) const {
    return [alive = m_alive, logger = &m_logger, what = std::move(what)](QString failure) {
        if (*alive) logger->warning(kLogTag, what + QStringLiteral(" failed: ") + failure);
    };
}

void MpvPlaybackEngine::_logInfo(const QString &message) {
    m_logger.info(kLogTag, message);
}

void MpvPlaybackEngine::_logWarning(const QString &message) {
    m_logger.warning(kLogTag, message);
}

void MpvPlaybackEngine::_emit(const PlaybackSnapshot &snapshot) {
    m_currentSnapshot = snapshot;
    snapshots().publish(snapshot);
}

void MpvPlaybackEngine::_emitChanges(const Changes &changes) {
    _emit(m_currentSnapshot.copyWith(changes));
}

void MpvPlaybackEngine::_armOpeningWatchdog(int64_t generation, QString shownAddress) {
    m_openingWatchdog->start(kOpenWatchdogDelay, false,
                             [this, generation, shownAddress] { _onOpeningWatchdogExpired(generation, shownAddress); });
}

void MpvPlaybackEngine::_cancelOpeningWatchdog() {
    m_openingWatchdog->stop();
}

void MpvPlaybackEngine::_cancelTelemetryTimer() {
    m_telemetryTimer->stop();
}

QCoro::Task<> MpvPlaybackEngine::initialize() {
    if (m_player) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Normally loaded long before; a first call that finds it still loading lets the UI thread go on.
    QFuture<void> libraryLoaded = m_settings.libraryLoaded ? m_settings.libraryLoaded() : MpvLibrary::loaded();
    co_await libraryLoaded;
    if (!*alive) co_return;
    if (m_player) {
        // Another call created the player meanwhile: its set-up is this call's too.
        if (m_initializing) {
            WaitList::Awaiter setUp = m_initialization.wait();
            co_await setUp;
        }
        co_return;
    }

    m_player = std::make_unique<MpvCore>(
        MpvPlayerConfig::creationOptions(m_settings.videoOutput, m_settings.audioOutput, m_settings.audioDevice),
        QStringLiteral("warn"));
    m_player->setParent(this); // owned by m_player; the parent only makes it findable
    const QString mode = MpvPlayerConfig::hwdecModeFor(m_hardwareAccelerationEnabled);

    // The output and the event bindings exist before the first await: an open that arrives meanwhile
    // finds a player and must not miss its events.
    m_videoController = std::make_shared<MpvVideoOutput>(m_player->handle());
    connect(m_videoController.get(), &MpvVideoOutput::renderContextReady, this, [this] {
        m_renderWaits.releaseAll(true);
        // The render context's own set-up may have changed the decoding mode.
        async::runDetached(setMpvHwdecProperty(MpvPlayerConfig::hwdecModeFor(m_hardwareAccelerationEnabled)),
                           _detachedReporter(QStringLiteral("Setting hwdec")));
    });
    _bindPlayerStreams();

    m_initializing = true;
    co_await _configureNativeMpvProperties(mode);
    if (!*alive) co_return;

    // A volume set before the player existed only changed the snapshot. Muted means 0 in libmpv, even
    // though the snapshot keeps the volume that unmuting brings back.
    try {
        const double volume = m_currentSnapshot.isMuted() ? 0.0 : m_currentSnapshot.volume();
        QCoro::Task<> applyVolume = m_player->setProperty(QStringLiteral("volume"), volume);
        co_await applyVolume;
    } catch (const MpvException &) {
        // a failed property write changes nothing
    }
    if (!*alive) co_return;
    // So is a lift asked for before.
    if (m_subtitleLift > 0) {
        co_await _writeSubtitlePosition();
        if (!*alive) co_return;
    }
    m_initializing = false;
    m_initialization.releaseAll(true);

    _logInfo(QStringLiteral("libmpv playback engine ready (") + QSysInfo::kernelType() + QLatin1Char(' ') +
             QSysInfo::currentCpuArchitecture() + QStringLiteral("): hwdec=") + mode +
             QStringLiteral(", cache=48 MiB / 12 s, read-ahead=4 s."));
}

QCoro::Task<> MpvPlaybackEngine::_configureNativeMpvProperties(QString hwdecMode) {
    const std::shared_ptr<bool> alive = m_alive;
    for (const auto &property : MpvPlayerConfig::startupProperties(hwdecMode)) {
        bool failed = false;
        try {
            QCoro::Task<> applyProperty = m_player->setProperty(property.first, property.second);
            co_await applyProperty;
        } catch (const MpvException &) {
            failed = true;
        }
        if (!*alive || failed) co_return; // the first failure abandons the rest
    }
}

QCoro::Task<> MpvPlaybackEngine::open(PlaybackRequest request) {
    const std::shared_ptr<bool> alive = m_alive;
    // Raised before the player is set up, so that of two quick opens the later one wins either way.
    const int64_t generation = ++m_openGeneration;
    const ChannelPtr channel = request.channel();
    const QString address = text::trim(channel->streamUrl());
    const QString shown = UrlSanitizer::sanitize(address);
    const UrlValidationResult validation = UrlSanitizer::validateHttpUrl(address);

    // A valid address shows its channel connecting before the player's set-up is awaited: the first open of
    // a session would otherwise leave the click that asked for it without an answer while libmpv starts.
    if (validation.isValid) _startOpening(request, generation, shown);
    try {
        if (!m_player) {
            co_await initialize();
            if (!*alive) co_return;
        } else if (m_initializing) {
            WaitList::Awaiter setUp = m_initialization.wait();
            co_await setUp;
            if (!*alive) co_return;
        }
    } catch (const std::exception &e) {
        // The caller learns of the failure too; the stage must not stay connecting meanwhile.
        if (validation.isValid && *alive && generation == m_openGeneration) {
            m_isOpening = false;
            _handleEngineError(QString::fromUtf8(e.what()));
        }
        throw;
    }
    if (generation != m_openGeneration) {
        // Only a stop leaves the flag to this open; a newer open has set it for itself.
        if (m_isOpeningGeneration == generation) m_isOpening = false;
        co_return;
    }

    if (!validation.isValid) {
        _leaveCurrentStream();
        m_isOpening = false;
        m_pendingInitialSeek.reset();
        try {
            co_await _playerStop();
        } catch (const MpvException &) {
            // the rejection is reported either way
        }
        if (!*alive || generation != m_openGeneration) co_return;

        const PlaybackError error =
            PlaybackErrorClassifier::invalidStreamUrl(validation.errorMessage.value_or(QString()), shown);
        _logWarning(QStringLiteral("Rejected invalid stream URL for \"") + channel->name() + QStringLiteral("\": ") +
                    shown);
        Changes rejected;
        rejected.status = PlaybackStatus::error;
        rejected.activeChannel = channel;
        rejected.sanitizedStreamUrl = shown;
        rejected.isLiveStream = request.isLive();
        rejected.isBuffering = false;
        rejected.clearResolution = true;
        rejected.audioTracks = QList<MediaTrackInfo>();
        rejected.clearSelectedAudio = true;
        rejected.subtitleTracks = QList<MediaTrackInfo>();
        rejected.clearSelectedSubtitle = true;
        rejected.error = error;
        _emitChanges(rejected);
        co_return;
    }

    // Timed from here: the player's own set-up is no stream's fault.
    _armOpeningWatchdog(generation, shown);
    std::optional<QString> failure;
    try {
        co_await _playerStop();
        if (!*alive) co_return;
        if (generation != m_openGeneration) {
            // Only a stop leaves the flag to this open; a newer open has set it for itself.
            if (m_isOpeningGeneration == generation) m_isOpening = false;
            co_return;
        }

        // An M3U header suffix after "|" never reaches libmpv; the headers come from the channel.
        const QString target = text::trim(UrlSanitizer::cutAtBar(address));
        const QStringList headerFields = MpvPlayerConfig::httpHeaderFields(channel->httpHeaders());
        co_await _playerOpen(target, headerFields, request.subtitlesOff(), generation);
        if (!*alive || generation != m_openGeneration) co_return;
        m_isOpening = false;
        if (m_videoController) m_videoController->showPicture();
        // The first frame may have been decoded before the load's last reply came back; libmpv reports its
        // size only once.
        _onWidth(m_playerWidth);
        _onHeight(m_playerHeight);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure && *alive && generation == m_openGeneration) {
        m_isOpening = false;
        _handleEngineError(*failure);
    }
}

// Timers, render waits and flags of the stream before belong to it alone.
void MpvPlaybackEngine::_leaveCurrentStream() {
    _cancelOpeningWatchdog();
    _cancelTelemetryTimer();
    m_renderWaits.releaseAll(false);
    m_hasStarted = false;
    m_pauseRequested = false;
}

void MpvPlaybackEngine::_startOpening(const PlaybackRequest &request, int64_t generation, const QString &shown) {
    _leaveCurrentStream();
    m_isOpening = true;
    m_isOpeningGeneration = generation;
    m_pendingInitialSeek = request.effectiveInitialPosition();

    const ChannelPtr &channel = request.channel();
    QString opening =
        QStringLiteral("Opening channel \"") + channel->name() + QStringLiteral("\" (") + shown + QLatin1Char(')');
    if (m_pendingInitialSeek) {
        opening += QStringLiteral(" [resume at ") + QString::number(wholeSeconds(*m_pendingInitialSeek)) +
                   QStringLiteral("s]");
    }
    _logInfo(opening);

    Changes started;
    started.status = PlaybackStatus::opening;
    started.activeChannel = channel;
    started.sanitizedStreamUrl = shown;
    started.isLiveStream = request.isLive();
    started.position = m_pendingInitialSeek.value_or(std::chrono::microseconds(0));
    started.duration = std::chrono::microseconds(0);
    started.buffer = std::chrono::microseconds(0);
    started.isBuffering = false;
    started.bufferPercentage = 0.0;
    started.clearResolution = true;
    started.audioTracks = QList<MediaTrackInfo>();
    started.clearSelectedAudio = true;
    started.subtitleTracks = QList<MediaTrackInfo>();
    started.clearSelectedSubtitle = true;
    started.clearError = true;
    started.clearNextRetryIn = true;
    _emitChanges(started);
}

QCoro::Task<> MpvPlaybackEngine::stop() {
    const std::shared_ptr<bool> alive = m_alive;
    const int64_t generation = ++m_openGeneration;
    _cancelOpeningWatchdog();
    _cancelTelemetryTimer();
    m_renderWaits.releaseAll(false);
    m_pendingInitialSeek.reset();
    m_hasStarted = false;

    if (m_player) {
        try {
            co_await _playerStop();
        } catch (const MpvException &) {
            // idle is published either way
        }
        if (!*alive) co_return;
    }
    // An open that came meanwhile owns the state now; idle would hide its stream.
    if (generation != m_openGeneration) co_return;

    Changes idle;
    idle.status = PlaybackStatus::idle;
    idle.clearActiveChannel = true;
    idle.sanitizedStreamUrl = QString();
    idle.isLiveStream = true;
    idle.position = std::chrono::microseconds(0);
    idle.duration = std::chrono::microseconds(0);
    idle.buffer = std::chrono::microseconds(0);
    idle.isBuffering = false;
    idle.bufferPercentage = 0.0;
    idle.clearResolution = true;
    idle.audioTracks = QList<MediaTrackInfo>();
    idle.clearSelectedAudio = true;
    idle.subtitleTracks = QList<MediaTrackInfo>();
    idle.clearSelectedSubtitle = true;
    idle.retryAttempt = 0;
    idle.clearNextRetryIn = true;
    idle.clearError = true;
    _emitChanges(idle);
}

QCoro::Task<> MpvPlaybackEngine::play() {
    if (!m_player) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const bool wasPaused = _isPaused();
    m_pauseRequested = false;
    try {
        if (m_playerEofReached) {
            co_await _playerSeek(std::chrono::microseconds(0));
            if (!*alive) co_return;
        }
        co_await _playerSetPause(false);
    } catch (const MpvException &) {
        // the playing event reports what happened
    }
    if (*alive) _resumeIfPauseEnded(wasPaused);
}

QCoro::Task<> MpvPlaybackEngine::pause() {
    if (!m_player) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    _cancelOpeningWatchdog();
    m_pauseRequested = true;
    try {
        co_await _playerSetPause(true);
    } catch (const MpvException &) {
        // the snapshot still shows the request
    }
    if (!*alive) co_return;
    const PlaybackStatus status = m_currentSnapshot.status();
    if (status == PlaybackStatus::playing || status == PlaybackStatus::buffering || status == PlaybackStatus::opening) {
        Changes paused;
        paused.status = PlaybackStatus::paused;
        paused.isBuffering = false;
        _emitChanges(paused);
    }
}

QCoro::Task<> MpvPlaybackEngine::togglePlayPause() {
    if (!m_player) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const bool wasPaused = _isPaused();
    m_pauseRequested = !wasPaused;
    try {
        QCoro::Task<QVariant> cycling = m_player->command({QStringLiteral("cycle"), QStringLiteral("pause")});
        co_await cycling;
    } catch (const MpvException &) {
        // the playing event reports what happened
    }
    if (*alive) _resumeIfPauseEnded(wasPaused);
}

QCoro::Task<> MpvPlaybackEngine::seek(std::chrono::microseconds position) {
    if (!m_player || m_currentSnapshot.isLiveStream()) co_return;
    try {
        co_await _playerSeek(position);
    } catch (const MpvException &) {
        // nothing loaded, or not seekable
    }
}

QCoro::Task<> MpvPlaybackEngine::setVolume(double volume) {
    const double v = num::clamp(volume, 0.0, 100.0);
    if (v > 0) m_lastNonZeroVolume = v;
    Changes changes;
    changes.volume = v;
    changes.isMuted = v == 0;
    _emitChanges(changes);
    if (!m_player) co_return;
    try {
        QCoro::Task<> applyVolume = m_player->setProperty(QStringLiteral("volume"), v);
        co_await applyVolume;
    } catch (const MpvException &) {
        // a failed property write changes nothing
    }
}

QCoro::Task<> MpvPlaybackEngine::setMuted(bool muted) {
    // libmpv's own mute stays off: muting is volume 0, so the snapshot's volume and libmpv never disagree.
    double playerVolume = 0;
    Changes changes;
    if (muted) {
        if (m_currentSnapshot.volume() > 0) m_lastNonZeroVolume = m_currentSnapshot.volume();
        changes.isMuted = true;
    } else {
        playerVolume = m_lastNonZeroVolume > 0 ? m_lastNonZeroVolume : 85.0;
        changes.isMuted = false;
        changes.volume = playerVolume;
    }
    _emitChanges(changes);
    if (!m_player) co_return;
    try {
        QCoro::Task<> applyVolume = m_player->setProperty(QStringLiteral("volume"), playerVolume);
        co_await applyVolume;
    } catch (const MpvException &) {
        // a failed property write changes nothing
    }
}

QCoro::Task<> MpvPlaybackEngine::toggleMute() {
    return setMuted(!m_currentSnapshot.isMuted());
}

QCoro::Task<> MpvPlaybackEngine::setSubtitleFontSize(double size) {
    const std::shared_ptr<bool> alive = m_alive;
    m_subtitleFontSize = num::clamp(size, 14.0, 48.0);
    if (!m_player) co_return;
    const int64_t scaled = num::toInt64Checked(std::round(m_subtitleFontSize * 1.6)).value_or(38);
    try {
        QCoro::Task<> applySize = m_player->setProperty(QStringLiteral("sub-font-size"), QString::number(scaled));
        co_await applySize;
    } catch (const MpvException &) {
        co_return; // a failed property write changes nothing
    }
    if (*alive && m_videoController) m_videoController->renderLink()->subtitleStyleChanged();
}

QCoro::Task<> MpvPlaybackEngine::setSubtitleLift(double shareOfHeight) {
    m_subtitleLift = shareOfHeight;
    // A player still being set up writes the newest lift when it is ready.
    if (!m_player || m_initializing) co_return;
    co_await _writeSubtitlePosition();
}

QCoro::Task<> MpvPlaybackEngine::_writeSubtitlePosition() {
    try {
        QCoro::Task<> applyPosition =
            m_player->setProperty(QStringLiteral("sub-pos"), MpvPlayerConfig::subtitlePosition(m_subtitleLift));
        co_await applyPosition;
    } catch (const MpvException &) {
        // a failed property write changes nothing
    }
}

QCoro::Task<> MpvPlaybackEngine::setMpvHwdecProperty(QString value) {
    if (!m_player) co_return;
    try {
        QCoro::Task<> applyHwdec = m_player->setProperty(QStringLiteral("hwdec"), value);
        co_await applyHwdec;
    } catch (const MpvException &) {
        // a failed property write changes nothing
    }
}

QCoro::Task<> MpvPlaybackEngine::setHardwareAccelerationEnabled(bool enabled) {
    const std::shared_ptr<bool> alive = m_alive;
    m_hardwareAccelerationEnabled = enabled;
    const QString mode = MpvPlayerConfig::hwdecModeFor(enabled);
    co_await setMpvHwdecProperty(mode);
    if (!*alive) co_return;
    _logInfo(QStringLiteral("Updated hardware acceleration setting: enabled=") +
             (enabled ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" (hwdec=") + mode +
             QStringLiteral(")."));
    const PlaybackStatus status = m_currentSnapshot.status();
    if (m_diagnosticsSamplingEnabled && m_player &&
        (status == PlaybackStatus::playing || status == PlaybackStatus::buffering)) {
        const int64_t generation = m_openGeneration;
        // libmpv needs a moment to reinitialise the decoder before the new mode shows.
        m_hardwareSampleDelay->start(kHardwareSampleDelay, false,
                                     [this, generation] { _sampleDetached(generation, true); });
    }
}

// The player layer: libmpv's stop and load, with the track bookkeeping the events read.

QCoro::Task<> MpvPlaybackEngine::_playerStop() {
    const std::shared_ptr<bool> alive = m_alive;
    _forgetFileTracks();
    if (m_videoController) m_videoController->clearPicture();
    QCoro::Task<QVariant> stopping = m_player->command({QStringLiteral("stop")});
    co_await stopping;
    if (!*alive) co_return;
    // libmpv ends the file after answering; until then the old stream still reports its values. A file whose
    // start came before the answer is the one stopped, also when its start was not known when the stop went out.
    const int64_t stoppedEntry = m_fileActive ? m_currentEntryId : 0;
    while (stoppedEntry != 0 && m_fileActive && m_currentEntryId == stoppedEntry) {
        WaitList::Awaiter ended = m_fileEnds.wait();
        co_await ended;
        if (!*alive) co_return;
    }
    _syncTracks(m_playerTracks, m_playerSelection);
}

// libmpv reads a changed track list only when it reports it, so a report, or a selection's answer, can come
// after the stop with what the file listed before it: nothing of the file left reaches a snapshot any more,
// and the next load observes the track list afresh.
void MpvPlaybackEngine::_forgetFileTracks() {
    ++m_tracksEpoch;
    m_player->unobserveProperty(kTrackListProperty);
    m_playerTracks = PlayerTrackList::syntheticOnly();
    m_playerSelection = PlayerTrackSelection();
}

void MpvPlaybackEngine::_playerStopDetached() {
    if (!m_player) return;
    async::runDetached(_playerStop(), _detachedReporter(QStringLiteral("Stopping the player")));
}

QCoro::Task<bool> MpvPlaybackEngine::_playerOpen(QString address, QStringList headerFields, bool subtitlesOff,
                                                 int64_t generation) {
    const std::shared_ptr<bool> alive = m_alive;
    if (m_videoController && m_videoController->isWaitingForRenderContext()) {
        // With the video item attached libmpv cannot load before the item's render context exists.
        WaitList::Awaiter parked = m_renderWaits.wait();
        const bool ready = co_await parked;
        if (!*alive || !ready || generation != m_openGeneration) co_return false;
    }

    // libmpv keeps a track chosen by id for every later file, but the ids of one stream mean nothing in
    // another: another stream starts from libmpv's own choice. A reopen of the same stream (a retry) keeps
    // the choice, which the controller does not make again. Subtitles asked off are off before the load:
    // libmpv would show a track flagged default from the first frame until a later "no" arrived.
    const bool anotherStream = address != m_playerLastAddress;
    if (anotherStream) {
        QCoro::Task<> audioAuto = m_player->setProperty(QStringLiteral("aid"), QStringLiteral("auto"));
        co_await audioAuto;
        if (!*alive || generation != m_openGeneration) co_return false;
    }
    if (anotherStream || subtitlesOff) {
        QCoro::Task<> subtitles =
            m_player->setProperty(QStringLiteral("sid"), subtitlesOff ? QStringLiteral("no") : QStringLiteral("auto"));
        co_await subtitles;
        if (!*alive || generation != m_openGeneration) co_return false;
    }

    // A list node, so a value holding a comma stays one header.
    QCoro::Task<> applyHeaders = m_player->setProperty(QStringLiteral("http-header-fields"), headerFields);
    co_await applyHeaders;
    if (!*alive || generation != m_openGeneration) co_return false;

    m_playerLastAddress = address;
    m_player->observeProperty(kTrackListProperty);
    QCoro::Task<QVariant> loading = m_player->command({QStringLiteral("loadfile"), address});
    const QVariant reply = co_await loading;
    if (!*alive) co_return false;
    _finishLoadWait();
    auto load = std::make_shared<LoadWait>();
    load->entryId = reply.toMap().value(QStringLiteral("playlist_entry_id")).toLongLong();
    m_loadWait = load;

    // A pause asked for while this open was on its way holds.
    co_await _playerSetPause(m_pauseRequested);
    if (!*alive) co_return true;
    if (!load->finished) {
        LoadWaitAwaiter loaded{load};
        co_await loaded;
    }
    co_return true;
}

QCoro::Task<> MpvPlaybackEngine::_playerSetPause(bool paused) {
    QCoro::Task<> applyPause =
        m_player->setProperty(QStringLiteral("pause"), paused ? QStringLiteral("yes") : QStringLiteral("no"));
    co_await applyPause;
}

QCoro::Task<bool> MpvPlaybackEngine::_playerFlag(QString name) {
    try {
        QCoro::Task<QString> reading = m_player->propertyText(name);
        const QString value = co_await reading;
        co_return value == QStringLiteral("yes");
    } catch (const MpvException &) {
        co_return false; // unavailable, for example before a file is loaded
    }
}

QCoro::Task<> MpvPlaybackEngine::_playerSeek(std::chrono::microseconds position) {
    QCoro::Task<QVariant> seeking =
        m_player->command({QStringLiteral("seek"), text::fixed(toSeconds(position), 6), QStringLiteral("absolute")});
    co_await seeking;
}

void MpvPlaybackEngine::_finishLoadWait() {
    std::shared_ptr<LoadWait> load = std::exchange(m_loadWait, nullptr);
    if (!load) return;
    load->finished = true;
    if (std::coroutine_handle<> waiter = std::exchange(load->waiter, {})) waiter.resume();
}

} // namespace nimbral
