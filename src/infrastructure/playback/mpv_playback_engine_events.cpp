/*
 * Turns libmpv's property reports, error log lines and file events into changes of the current
 * playback snapshot. _bindPlayerStreams connects the player's signals, _onPropertyChanged hands
 * each observed value to a small handler, and a handler that finds something worth showing
 * publishes it through _emitChanges. The handlers share m_hasStarted, which the first usable
 * picture width or a position past a quarter of a second sets; until then a stream counts as
 * loading, and an error stops the player. Pauses and stalls look alike in libmpv's reports, so
 * _isPaused filters them and a resume reads the real state before it publishes. Coroutines that
 * wait for libmpv check after the wait that the engine still exists and that the open or file they
 * began with is still current.
 */
#include "core/async/run_detached.h"
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "core/time/whole_seconds.h"
#include "infrastructure/playback/mpv_core.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playback/mpv_playback_engine_shared.h"
#include "infrastructure/playback/playback_error_classifier.h"

#include <QStringList>
#include <QVariantMap>
#include <cmath>

namespace nimbral {

namespace {

using Changes = PlaybackSnapshot::Changes;
using std::chrono::microseconds;

// A position has to exceed this quarter of a second before the stream counts as started; exactly
// 250000 microseconds does not.
constexpr microseconds kStartedPosition{250000};

// Converts libmpv's seconds to microseconds, so 12.5 becomes 12500000. Gives nullopt for an
// unavailable property, a value that is no number, an infinity or NaN, and a product that
// num::toInt64Checked rejects, so callers keep what they last showed.
std::optional<microseconds> secondsValue(const QVariant &value) {
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    const std::optional<int64_t> micros = num::toInt64Checked(seconds * 1e6);
    if (!micros) return std::nullopt;
    return microseconds(*micros);
}

// Only a missing key gives nullopt. Zero and negative values pass through; _onWidth and _onHeight
// drop everything below 1.
std::optional<int64_t> positiveDimension(const QVariantMap &params, const QString &key) {
    const QVariant value = params.value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toLongLong();
}

// libmpv plays the picture on without sound when no audio output opens, so that is no failure of the stream.
const QString kNoAudioDeviceLine = QStringLiteral("Could not open/initialize audio device -> no sound.");

// Decides which error lines count as a failure of the stream. The five listed modules count except
// for the missing audio device line, and ffmpeg counts only for text that begins with "tcp:". Both
// text checks are exact, so the line must be trimmed first.
bool isErrorModule(const QString &module, const QString &text) {
    static const QStringList modules{QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                     QStringLiteral("cplayer"), QStringLiteral("stream")};
    if (modules.contains(module)) return text != kNoAudioDeviceLine;
    return module == QStringLiteral("ffmpeg") && text.startsWith(QStringLiteral("tcp:"));
}

} // namespace

// Needs m_player to exist already, since both the connections and the observed properties belong
// to it.
void MpvPlaybackEngine::_bindPlayerStreams() {
    // Connected before observing: the first values arrive at the next drain.
    connect(m_player.get(), &MpvCore::propertyChanged, this, &MpvPlaybackEngine::_onPropertyChanged);
    connect(m_player.get(), &MpvCore::logMessage, this, &MpvPlaybackEngine::_onLogMessage);
    connect(m_player.get(), &MpvCore::fileStarted, this, &MpvPlaybackEngine::_onFileStarted);
    connect(m_player.get(), &MpvCore::fileLoaded, this, &MpvPlaybackEngine::_onFileLoaded);
    connect(m_player.get(), &MpvCore::playbackRestarted, this, &MpvPlaybackEngine::_onPlaybackRestarted);
    connect(m_player.get(), &MpvCore::fileEnded, this, &MpvPlaybackEngine::_onFileEnded);
    // The track list is observed by each load (_playerOpen).
    for (const char *name : {"pause", "paused-for-cache", "core-idle", "cache-buffering-state", "time-pos", "duration",
                             "demuxer-cache-time", "video-params", "eof-reached"}) {
        // A name observed here also needs its branch in _onPropertyChanged, which drops names it
        // does not know.
        m_player->observeProperty(QString::fromLatin1(name));
    }
}

QString MpvPlaybackEngine::_channelNameOrStream() const {
    const ChannelPtr &channel = m_currentSnapshot.activeChannel();
    return channel ? channel->name() : QStringLiteral("stream");
}

// An invalid value means that libmpv has no value at the moment. Pause, time and buffering reports
// are then ignored, while video-params forgets the player's size and eof-reached counts as false.
void MpvPlaybackEngine::_onPropertyChanged(const QString &name, const QVariant &value) {
    if (name == QStringLiteral("pause")) {
        if (!value.isValid()) return;
        // Has to be read before m_playerPaused is overwritten, because the end of a pause is
        // recognised by comparing the two. With a started stream and no pause request, a change
        // from true to false gives wasPaused true and _isPaused() false, and the resume path takes
        // over.
        const bool wasPaused = _isPaused();
        m_playerPaused = value.toBool();
        // A resume publishes once libmpv's state is read, so it never shows playing on its way to buffering.
        if (_resumeIfPauseEnded(wasPaused)) return;
        _onPlaying(!m_playerPaused);
    } else if (name == QStringLiteral("paused-for-cache") || name == QStringLiteral("core-idle")) {
        if (value.isValid()) _onBuffering(value.toBool());
    } else if (name == QStringLiteral("cache-buffering-state")) {
        bool ok = false;
        const double percentage = value.toDouble(&ok);
        if (value.isValid() && ok) _onBufferingPercentage(percentage);
    } else if (name == QStringLiteral("time-pos")) {
        // Unavailable after a stop; the last valid value stands.
        if (const auto position = secondsValue(value)) _onPosition(*position);
    } else if (name == QStringLiteral("duration")) {
        if (const auto duration = secondsValue(value)) _onDuration(*duration);
    } else if (name == QStringLiteral("demuxer-cache-time")) {
        if (const auto buffer = secondsValue(value)) _onBuffer(*buffer);
    } else if (name == QStringLiteral("video-params")) {
        _onVideoParams(value);
    } else if (name == kTrackListProperty) {
        // Published only when it changed: a load's first report is often the empty list that the stop
        // before it has already published.
        PlayerTrackList tracks = PlayerTrackList::fromNode(value);
        // The comparison is with the engine's own copy, which selectSubtitleTrack also updates, so
        // a report that only confirms that copy publishes nothing.
        if (tracks == m_playerTracks) return;
        m_playerTracks = std::move(tracks);
        _syncTracks(m_playerTracks, m_playerSelection);
    } else if (name == QStringLiteral("eof-reached")) {
        m_playerEofReached = value.isValid() && value.toBool();
        _onCompleted(m_playerEofReached);
    }
}

// An unavailable value converts to an empty map, which leaves both sizes unset; the two handlers
// then return early and the snapshot keeps its last size.
void MpvPlaybackEngine::_onVideoParams(const QVariant &params) {
    const QVariantMap map = params.toMap();
    std::optional<int64_t> width = positiveDimension(map, QStringLiteral("dw"));
    std::optional<int64_t> height = positiveDimension(map, QStringLiteral("dh"));
    const int64_t rotate = map.value(QStringLiteral("rotate")).toLongLong();
    // libmpv gives the size before rotation, so a quarter turn swaps the sides: 1920 by 1080 with
    // rotate 90 is shown as 1080 by 1920.
    if (rotate == 90 || rotate == 270) std::swap(width, height);
    // Both sides are stored before either handler runs, because _onWidth reads m_playerHeight and
    // _onHeight reads m_playerWidth. The width's snapshot thus already carries the matching
    // height, and _onHeight then finds nothing new to publish.
    m_playerWidth = width;
    m_playerHeight = height;
    _onWidth(width);
    _onHeight(height);
}

void MpvPlaybackEngine::_onLogMessage(const QString &level, const QString &module, const QString &line) {
    if (level != QStringLiteral("error")) return;
    // Trimmed before the module check, which compares the whole line and its beginning exactly.
    const QString trimmed = text::trim(line);
    if (isErrorModule(module, trimmed)) _onError(trimmed);
}

void MpvPlaybackEngine::_onFileStarted(qint64 entryId) {
    // Later load and end events are matched against this id, so it has to be set before they are
    // handled.
    m_currentEntryId = entryId;
    m_fileActive = true;
    // A new file has no size until its first frame.
    m_playerWidth.reset();
    m_playerHeight.reset();
    m_playerRestarted = false;
    // Moves an opening stream to buffering. It is not counted as a stall while m_hasStarted is
    // false, and it is dropped when a pause has been requested.
    _onBuffering(true);
}

void MpvPlaybackEngine::_onFileLoaded() {
    // Only the entry that the open is waiting for ends the wait; a load report for another entry
    // leaves it suspended.
    if (m_loadWait && m_loadWait->entryId == m_currentEntryId) _finishLoadWait();
    // Has no effect on a stream that has not started, since _onPlaying returns there; the first
    // width or position announces the start instead.
    if (!m_playerPaused) _onPlaying(true);
}

void MpvPlaybackEngine::_onPlaybackRestarted() {
    m_playerRestarted = true;
}

// Serves two separate waits: the open waiting for its entry to load, and the stops waiting for the
// current file to end. The ids can differ, as when an old file ends while a new load is pending.
void MpvPlaybackEngine::_onFileEnded(const MpvFileEnd &end) {
    if (m_loadWait && m_loadWait->entryId == end.entryId) {
        if (end.reason == MpvFileEnd::Reason::redirected && end.insertedEntries > 0) {
            // A playlist expanded into entries; the load goes on with the first of them.
            m_loadWait->entryId = end.firstInsertedEntryId;
        } else {
            _finishLoadWait();
        }
    }
    // The flag lets each started file release the waiting stops once, and the id check keeps the
    // end of an earlier entry from releasing them. The flag is cleared first, so a waiter that
    // runs during the release already sees the file as inactive.
    if (end.entryId == m_currentEntryId && m_fileActive) {
        m_fileActive = false;
        m_fileEnds.releaseAll(true);
    }
}

void MpvPlaybackEngine::_onError(const QString &text) {
    if (!text::isBlank(text)) _handleEngineError(text::trim(text));
}

// Reaching the end is a failure only while the status is still opening and nothing has played.
// Otherwise an active stream becomes completed and any other status stays as it is.
void MpvPlaybackEngine::_onCompleted(bool completed) {
    if (!completed) return;
    const PlaybackStatus status = m_currentSnapshot.status();
    if (m_hasStarted || status != PlaybackStatus::opening) {
        if (isActiveStatus(status)) {
            Changes changes;
            changes.status = PlaybackStatus::completed;
            changes.isBuffering = false;
            _emitChanges(changes);
        }
        return;
    }
    _handleEngineError(QStringLiteral("Stream ended immediately before delivering media frames (server may be "
                                      "offline, returning 404/403, or stream format is unsupported)."));
}

// Publishes a changed height but, unlike _onWidth, never marks the stream as started.
void MpvPlaybackEngine::_onHeight(std::optional<int64_t> height) {
    if (m_isOpening || !height || *height < 1 || height == m_currentSnapshot.videoHeight()) return;
    // The player's own width goes first; if it is unset or below 1, the width already shown is
    // sent again with the new height.
    std::optional<int64_t> width = m_playerWidth ? m_playerWidth : m_currentSnapshot.videoWidth();
    if (!width || *width < 1) width = m_currentSnapshot.videoWidth();
    Changes changes;
    changes.videoWidth = width;
    changes.videoHeight = height;
    _emitChanges(changes);
}

// A usable width is taken as proof that a picture was decoded, so it starts the stream just as an
// advancing position does. Reports during an open, when idle or after an error are ignored, so a
// late one cannot revive a stream that was left.
void MpvPlaybackEngine::_onWidth(std::optional<int64_t> width) {
    const PlaybackStatus status = m_currentSnapshot.status();
    if (m_isOpening || status == PlaybackStatus::idle || status == PlaybackStatus::error) return;
    if (!width || *width <= 0) return;
    std::optional<int64_t> height = m_playerHeight ? m_playerHeight : m_currentSnapshot.videoHeight();

    // Kept before the flag is set, so that the first width is logged and starts the sampler even
    // when it equals the width already shown.
    const bool first = !m_hasStarted;
    m_hasStarted = true;
    _cancelOpeningWatchdog();
    if (first || width != m_currentSnapshot.videoWidth()) {
        _logInfo(QStringLiteral("Video frame decoded: width=") + QString::number(*width) + QStringLiteral(", height=") +
                 QString::number(height.value_or(0)) + QStringLiteral(" for \"") + _channelNameOrStream() +
                 QStringLiteral("\"."));
        _startTelemetrySampler();
    }
    _applyPendingInitialSeekIfReady();

    if (!height || *height < 1) height = m_currentSnapshot.videoHeight();
    // Read again because the calls above may have published a snapshot since the first read.
    const PlaybackStatus current = m_currentSnapshot.status();
    Changes changes;
    changes.videoWidth = width;
    changes.videoHeight = height;
    changes.isBuffering = false;
    // Only opening and buffering turn into playing; a paused stream that reports a size stays
    // paused.
    changes.status = (current == PlaybackStatus::opening || current == PlaybackStatus::buffering)
                         ? PlaybackStatus::playing
                         : current;
    changes.clearError = true;
    _emitChanges(changes);
}

void MpvPlaybackEngine::_onBuffer(microseconds buffer) {
    if (m_isOpening) return;
    // Keeps small changes of the buffer from flooding the snapshots: with 10 s shown, 11 s is
    // dropped and 12 s is published.
    if (std::abs(wholeSeconds(buffer) - wholeSeconds(m_currentSnapshot.buffer())) < 2) return;
    Changes changes;
    changes.buffer = buffer;
    _emitChanges(changes);
}

void MpvPlaybackEngine::_onDuration(microseconds duration) {
    if (m_isOpening) return;
    // Comes before the comparison below, so a known duration releases the pending seek even when
    // it equals the one already shown.
    if (duration > microseconds(0)) _applyPendingInitialSeekIfReady();
    if (wholeSeconds(duration) == wholeSeconds(m_currentSnapshot.duration())) return;
    Changes changes;
    changes.duration = duration;
    _emitChanges(changes);
}

// Does two jobs: the first position past kStartedPosition marks the stream as started, and later
// positions are published only when the whole second changes.
void MpvPlaybackEngine::_onPosition(microseconds position) {
    const PlaybackStatus status = m_currentSnapshot.status();
    if (m_isOpening || status == PlaybackStatus::idle || status == PlaybackStatus::error) return;

    if (position > kStartedPosition) {
        const bool first = !m_hasStarted;
        m_hasStarted = true;
        _cancelOpeningWatchdog();
        if (first) {
            _logInfo(QStringLiteral("Playback active (PLAYING) for \"") + _channelNameOrStream() +
                     QStringLiteral("\"."));
            _startTelemetrySampler();
        }
        _applyPendingInitialSeekIfReady();
        const PlaybackStatus current = m_currentSnapshot.status();
        // Ends opening or buffering without waiting for a new whole second. At 0.3 s with 0 s
        // shown, the comparison further down would drop the report and the stream would go on
        // showing as buffering.
        if (current == PlaybackStatus::opening || current == PlaybackStatus::buffering) {
            Changes changes;
            changes.position = position;
            changes.isBuffering = false;
            changes.status = PlaybackStatus::playing;
            changes.clearError = true;
            _emitChanges(changes);
            return;
        }
    }
    if (wholeSeconds(position) == wholeSeconds(m_currentSnapshot.position())) return;
    Changes changes;
    changes.position = position;
    _emitChanges(changes);
}

// Outside buffering the value must move by at least 10 points, during buffering by 2 after
// rounding. With 50 shown, 58 is dropped and 60 published while playing; while buffering, 51 is
// dropped and 52 published.
void MpvPlaybackEngine::_onBufferingPercentage(double percentage) {
    const double value = num::clamp(percentage, 0.0, 100.0);
    const double shown = m_currentSnapshot.bufferPercentage();
    if (!m_currentSnapshot.isBuffering()) {
        const double difference = value - shown;
        if (difference == 0 || std::abs(difference) < 10) return;
    }
    if (std::abs(std::round(value) - std::round(shown)) < 2) return;
    Changes changes;
    changes.bufferPercentage = value;
    _emitChanges(changes);
}

bool MpvPlaybackEngine::_isPaused() const {
    // Before the stream starts, a pause left from the previous one is about to be lifted by the open.
    return m_pauseRequested || (m_playerPaused && m_hasStarted);
}

// The caller passes _isPaused() as it was before changing the pause state. True means that
// _publishResumedState will publish the outcome, so the caller must not publish playing itself;
// false means that no pause has ended.
bool MpvPlaybackEngine::_resumeIfPauseEnded(bool wasPaused) {
    if (!wasPaused || _isPaused()) return false;
    async::runDetached(_publishResumedState(m_openGeneration),
                       _detachedReporter(QStringLiteral("Reading the state after a resume")));
    return true;
}

// Runs detached, so the engine may be destroyed, another stream opened or a new pause requested
// during either read. The copied alive flag is checked before any member is touched after a wait,
// and the generation and pause checks drop a result that no longer applies.
QCoro::Task<> MpvPlaybackEngine::_publishResumedState(int64_t generation) {
    // The reads go out after the resume, so they see libmpv playing or waiting; its last reports may
    // still be those of the pause.
    const std::shared_ptr<bool> alive = m_alive;
    // The task is held in a named local for the reason given at LoadWaitAwaiter. _playerFlag
    // answers false when libmpv cannot report the flag, which counts here as not waiting.
    QCoro::Task<bool> readCacheWait = _playerFlag(QStringLiteral("paused-for-cache"));
    const bool waitingForCache = co_await readCacheWait;
    if (!*alive) co_return;
    QCoro::Task<bool> readCoreIdle = _playerFlag(QStringLiteral("core-idle"));
    const bool coreIdle = co_await readCoreIdle;
    if (!*alive || generation != m_openGeneration || _isPaused()) co_return;

    // A started stream in error comes back on a playing report.
    if (m_currentSnapshot.status() == PlaybackStatus::error) {
        _onPlaying(true);
        co_return;
    }
    // A stream that has not shown anything yet, or that libmpv has not begun to play (a pause while
    // opening holds it before its first frames play), is still loading.
    const bool loading = !m_hasStarted || !m_playerRestarted;
    // Any one sign is enough: a started and restarted stream with no cache wait but an idle core
    // still shows buffering. Loading is passed on separately so that it is not counted as a stall.
    const bool buffering = loading || waitingForCache || coreIdle;
    const PlaybackStatus shown = buffering ? PlaybackStatus::buffering : PlaybackStatus::playing;
    if (m_currentSnapshot.status() == shown && m_currentSnapshot.isBuffering() == buffering) co_return;
    _onBuffering(buffering, loading);
}

// Publishes a start or end of waiting as a status. Idle, error and retrying are left alone, and an
// end of waiting before the stream has started is ignored, because the first width or position
// decides when playing begins.
void MpvPlaybackEngine::_onBuffering(bool buffering, bool loading) {
    const PlaybackStatus status = m_currentSnapshot.status();
    if (status == PlaybackStatus::idle || status == PlaybackStatus::error || status == PlaybackStatus::retrying) return;
    if (!buffering && !m_hasStarted) return;

    // libmpv's core goes idle for every pause, and its cache may fill or drain meanwhile: none of that is
    // a stall. A paused stream stays paused; the resume reads the real state again.
    const bool paused = _isPaused();
    // While paused, only an end of waiting that still has something to correct gets through. A
    // stream paused during a stall still shows isBuffering, and this clears it while the status
    // stays paused.
    if (paused && (buffering || (status == PlaybackStatus::paused && !m_currentSnapshot.isBuffering()))) return;

    PlaybackStatus next = PlaybackStatus::buffering;
    if (!buffering) next = paused ? PlaybackStatus::paused : PlaybackStatus::playing;

    int64_t events = m_currentSnapshot.bufferingEvents();
    // Counts only the step into buffering of a started stream. If core-idle and then
    // paused-for-cache turn true with 2 events counted, the first makes it 3 and the second finds
    // isBuffering already set.
    if (buffering && !m_currentSnapshot.isBuffering() && m_hasStarted && !loading) {
        ++events;
        _logInfo(QStringLiteral("Stream buffering event #") + QString::number(events) + QStringLiteral(" on \"") +
                 _channelNameOrStream() + QStringLiteral("\" (buffered=") +
                 QString::number(wholeSeconds(m_currentSnapshot.buffer())) + QStringLiteral("s)."));
    }
    Changes changes;
    changes.isBuffering = buffering;
    changes.status = next;
    changes.bufferingEvents = events;
    _emitChanges(changes);
}

void MpvPlaybackEngine::_onPlaying(bool playing) {
    if (!m_hasStarted) return;
    // A report from before the pause request; the request's own report follows.
    if (playing && m_pauseRequested) return;
    Changes changes;
    if (playing) {
        // A playing report says only that libmpv is not paused, so a stall still under way keeps
        // its buffering status. The status is set whatever it was before, which lets a started
        // stream come back from an error.
        changes.status = m_currentSnapshot.isBuffering() ? PlaybackStatus::buffering : PlaybackStatus::playing;
        changes.clearError = true;
    } else {
        // Only a playing stream turns to paused here; a report during buffering, after an error or
        // after completion changes nothing.
        if (m_currentSnapshot.status() != PlaybackStatus::playing) return;
        changes.status = PlaybackStatus::paused;
    }
    _emitChanges(changes);
}

// Merges libmpv's tracks with the engine's selection and publishes all of it in one snapshot. The
// lists are compared by length and the selections by value, and if both match, nothing goes out.
void MpvPlaybackEngine::_syncTracks(const PlayerTrackList &tracks, const PlayerTrackSelection &selection) {
    const EngineTrackLists lists = EngineTrackLists::build(tracks, selection);
    const PlaybackSnapshot &s = m_currentSnapshot;
    const bool sameLengths =
        lists.audio.size() == s.audioTracks().size() && lists.subtitles.size() == s.subtitleTracks().size();
    if (sameLengths && lists.selectedAudio == s.selectedAudioTrack() &&
        std::optional<MediaTrackInfo>(lists.selectedSubtitle) == s.selectedSubtitleTrack()) {
        return;
    }
    // Entry 0 of the subtitle list is not counted as a track, so three entries are logged as two
    // subtitles and the label loop starts at 1.
    const qsizetype realSubtitles = lists.subtitles.size() - 1;
    // The log line depends on a changed count, so merely choosing another track does not repeat
    // it.
    if (!sameLengths && (!lists.audio.isEmpty() || realSubtitles > 0)) {
        logIntakeCuts(m_logger, kLogTag, QStringLiteral("Track list"), tracks.cuts);
        QStringList audioLabels;
        for (const MediaTrackInfo &track : lists.audio)
            audioLabels.append(track.displayLabel());
        QStringList subtitleLabels;
        for (qsizetype i = 1; i < lists.subtitles.size(); ++i)
            subtitleLabels.append(lists.subtitles[i].displayLabel());
        _logInfo(QStringLiteral("Demuxer tracks available: ") + QString::number(lists.audio.size()) +
                 QStringLiteral(" audio (") + audioLabels.join(QStringLiteral(", ")) + QStringLiteral("), ") +
                 QString::number(realSubtitles) + QStringLiteral(" subtitle (") +
                 subtitleLabels.join(QStringLiteral(", ")) + QStringLiteral(")."));
    }
    Changes changes;
    changes.audioTracks = lists.audio;
    if (lists.selectedAudio) {
        changes.selectedAudioTrack = lists.selectedAudio;
    } else {
        // An empty selection needs its own flag, because a field left unset in Changes means that
        // the snapshot's value stays.
        changes.clearSelectedAudio = true;
    }
    changes.subtitleTracks = lists.subtitles;
    changes.selectedSubtitleTrack = lists.selectedSubtitle;
    _emitChanges(changes);
}

// Ignores a track that the current file does not list, and records the choice only after libmpv
// has accepted it, so a refused change leaves both the selection and the snapshot as they were.
QCoro::Task<> MpvPlaybackEngine::selectAudioTrack(MediaTrackInfo track) {
    if (!m_player) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    // Taken before the wait to tell files apart: if the epoch is 7 here and the player leaves the
    // file, it has been raised by the time the answer arrives, and the answer is dropped.
    const int64_t epoch = m_tracksEpoch;
    bool listed = false;
    for (const PlayerTrack &entry : m_playerTracks.audio)
        listed = listed || entry.id == track.id();
    if (!listed) co_return;
    try {
        QCoro::Task<> applyAid = m_player->setProperty(QStringLiteral("aid"), track.id());
        co_await applyAid;
    } catch (const MpvException &) {
        co_return; // libmpv kept its track; so does the snapshot
    }
    // An answer that comes after the player left the file is the file's, not the next one's.
    if (!*alive || epoch != m_tracksEpoch) co_return;
    m_playerSelection.audioId = track.id();
    _syncTracks(m_playerTracks, m_playerSelection);
    // Published in addition to the sync, which stays silent when the lists and the selection
    // already match.
    Changes changes;
    changes.selectedAudioTrack = track;
    _emitChanges(changes);
    _logInfo(QStringLiteral("Selected audio track: ") + track.displayLabel());
}

QCoro::Task<> MpvPlaybackEngine::selectSubtitleTrack(MediaTrackInfo track) {
    if (!m_player) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const int64_t epoch = m_tracksEpoch;
    // Turning subtitles off skips the lookup below, since "no" is a value for libmpv's sid and not
    // a listed track.
    const bool turnOff = track.isDisabled() || track.id() == QStringLiteral("no");
    if (!turnOff) {
        bool listed = false;
        for (const PlayerTrack &entry : m_playerTracks.subtitles)
            listed = listed || entry.id == track.id();
        if (!listed) co_return;
    }
    const QString id = turnOff ? QStringLiteral("no") : track.id();
    // libmpv reads a track turned on mid-play again from before the played position only where the stream
    // can seek (a server that answers byte ranges); elsewhere its first cue is the first packet read after the
    // cache, and a seek of our own cannot do better, since the cache holds no packets of a track that was off.
    try {
        QCoro::Task<> applySid = m_player->setProperty(QStringLiteral("sid"), id);
        co_await applySid;
    } catch (const MpvException &) {
        co_return; // libmpv kept its track; so does the snapshot
    }
    if (!*alive || epoch != m_tracksEpoch) co_return;
    // The subtitle choice is recorded in the track list itself, while the audio choice goes into
    // m_playerSelection; the sync needs both to build the shown lists.
    m_playerTracks.showSubtitle(id);
    _syncTracks(m_playerTracks, m_playerSelection);
    Changes changes;
    changes.selectedSubtitleTrack = track;
    _emitChanges(changes);
    _logInfo(turnOff ? QStringLiteral("Disabled subtitles.")
                     : QStringLiteral("Selected subtitle track: ") + track.displayLabel());
}

PlaybackError MpvPlaybackEngine::_classifyError(const QString &sanitizedText) const {
    return PlaybackErrorClassifier::classify(sanitizedText, m_hasStarted);
}

// The text is sanitized before it is logged, classified or published. An error judged harmless for
// the current status is only logged; any other cancels both timers and puts the snapshot in error.
// Width, position and buffering reports are ignored from then on, so a started stream returns
// through _onPlaying.
void MpvPlaybackEngine::_handleEngineError(const QString &text) {
    const QString sanitized = SafeLogger::sanitizeText(text);
    _logWarning(QStringLiteral("Playback error: ") + sanitized);
    if (PlaybackErrorClassifier::isHarmlessDuringPlayback(sanitized, m_currentSnapshot.status(), m_hasStarted)) return;

    _cancelOpeningWatchdog();
    _cancelTelemetryTimer();
    // A started stream is left to libmpv, which may recover it.
    if (!m_hasStarted) _playerStopDetached();
    Changes changes;
    changes.status = PlaybackStatus::error;
    changes.isBuffering = false;
    changes.error = _classifyError(sanitized);
    _emitChanges(changes);
}

// Called from the width, position and duration handlers, whichever comes first. The exchange
// empties the pending value before the seek starts, so later calls find nothing and the seek goes
// out once. Without a player the value stays pending.
void MpvPlaybackEngine::_applyPendingInitialSeekIfReady() {
    if (!m_pendingInitialSeek || !m_player) return;
    const microseconds position = *std::exchange(m_pendingInitialSeek, std::nullopt);
    _logInfo(QStringLiteral("Seeking resumed stream \"") + _channelNameOrStream() + QStringLiteral("\" to ") +
             QString::number(wholeSeconds(position)) + QStringLiteral("s."));
    async::runDetached(_playerSeek(position), _detachedReporter(QStringLiteral("Resume seek")));
}

void MpvPlaybackEngine::_onOpeningWatchdogExpired(int64_t generation, const QString &shownAddress) {
    // A timer armed for an earlier open is ignored: generation 3 does nothing once the engine is
    // at 4. A stream that started in the meantime is also left alone.
    if (generation != m_openGeneration || m_hasStarted) return;
    const PlaybackStatus status = m_currentSnapshot.status();
    if (status != PlaybackStatus::opening && status != PlaybackStatus::buffering) return;
    // A load still waiting for the video item's render context gives up too.
    m_renderWaits.releaseAll(false);
    _playerStopDetached();
    // Takes the number for the message from the delay itself, so 18000 ms reads as 18 and the text
    // follows when the constant changes.
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(kOpenWatchdogDelay).count();
    _handleEngineError(QStringLiteral("Connection timed out after ") + QString::number(limit) +
                       QStringLiteral("s waiting for media stream packets from ") + shownAddress);
}

} // namespace nimbral
