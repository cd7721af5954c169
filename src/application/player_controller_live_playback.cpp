// Choosing what plays, stopping it, and handing a typed-in or playing address in and out.
#include "application/direct_stream_channel.h"
#include "application/player_controller.h"
#include "core/text/text.h"

namespace nimbral {

// Paused counts as on, so picking a paused channel again does not reopen it; an idle, ended or
// failed one does get a fresh open.
bool PlayerController::_isStreamOn(PlaybackStatus status) {
    return status == PlaybackStatus::playing || status == PlaybackStatus::buffering ||
           status == PlaybackStatus::opening || status == PlaybackStatus::paused;
}

QCoro::Task<> PlayerController::selectChannel(ChannelPtr channel,
                                              std::optional<std::chrono::microseconds> initialPosition,
                                              bool isVodOrEpisode) {
    // The controller may be destroyed while a co_await is suspended, so members are touched again
    // only after this weak pointer has been checked.
    const std::weak_ptr<bool> alive = m_alive;
    cancelNextEpisodeCountdown();

    if (!isVodOrEpisode) {
        const ChannelPtr &playing = m_currentSnapshot.activeChannel();
        // The stream already on is left alone: no new playback id, no open, only the recent list
        // and the guide follow the pick.
        if (!m_activeVodContext && playing && playing->id() == channel->id() &&
            _isStreamOn(m_currentSnapshot.status())) {
            m_lastLiveChannel = channel;
            _recordRecentLiveChannel(*channel);
            m_guideChannel = channel;
            _startLoadEpgForChannel(channel);
            emit changed();
            co_return;
        }
        // The film's progress is committed before the reset below drops the context that holds its
        // position. With isVodOrEpisode set, this block is skipped and the context stays as the
        // caller left it.
        co_await _commitActiveVodProgress(true, false, false);
        if (alive.expired()) co_return;
        m_activeVodContext.reset();
        m_lastLiveChannel = channel;
        _recordRecentLiveChannel(*channel);
        m_guideChannel = channel;
        _startLoadEpgForChannel(channel);
    }

    _cancelRetryTimer();
    m_retryAttempt = 0;

    // The new id tells a running episode countdown that other playback has begun: it compares
    // lastIssuedId with the id it started under.
    m_trackPreferencesToken = m_playbackTracker.beginNext()->id();
    m_audioPreferenceApplied = false;
    m_subtitlePreferenceApplied = false;

    const bool isLive = !isVodOrEpisode;
    // Set before the open, because seek and togglePlayPause already read the live flag while the
    // stream is opening.
    if (m_currentSnapshot.isLiveStream() != isLive) {
        PlaybackSnapshot::Changes liveFlag;
        liveFlag.isLiveStream = isLive;
        m_currentSnapshot = m_currentSnapshot.copyWith(liveFlag);
        _syncPlaybackNotifier();
    }
    emit changed();

    PlaybackRequest request(std::move(channel), isLive, initialPosition, _opensWithSubtitlesOff());
    QCoro::Task<> opening = m_engine.open(std::move(request));
    co_await opening;
}

QCoro::Task<> PlayerController::openDirectStreamUrl(QString address, std::optional<QString> customTitle,
                                                    QString group) {
    QCoro::Task<> selecting = selectChannel(directStreamChannel(address, customTitle, group));
    co_await selecting;
}

QCoro::Task<> PlayerController::stopPlayback() {
    const std::weak_ptr<bool> alive = m_alive;
    cancelNextEpisodeCountdown();
    // Progress goes first, while both the context and the engine's stream still exist.
    co_await _commitActiveVodProgress(true, false, false);
    if (alive.expired()) co_return;
    m_activeVodContext.reset();
    m_isDesktopPipMode = false;
    _cancelRetryTimer();
    m_retryAttempt = 0;
    co_await m_engine.stop();
}

QCoro::Task<> PlayerController::pauseMainPlaybackForTrailer() {
    const std::weak_ptr<bool> alive = m_alive;
    // Countdown and retry stop even when nothing is running, as either could start playback over
    // the trailer. Unlike stopPlayback, the VOD context is kept.
    cancelNextEpisodeCountdown();
    _cancelRetryTimer();
    const PlaybackStatus status = m_currentSnapshot.status();
    if (status != PlaybackStatus::playing && status != PlaybackStatus::buffering && status != PlaybackStatus::opening)
        co_return;
    co_await _commitActiveVodProgress(true, true, false);
    if (alive.expired()) co_return;
    co_await m_engine.pause();
}

QCoro::Task<std::optional<QString>> PlayerController::stopAndExtractActiveStreamUrl() {
    const ChannelPtr &playing = m_currentSnapshot.activeChannel();
    if (!playing) co_return std::nullopt;
    // Copied before the stop, since `playing` refers into a snapshot that may be replaced
    // meanwhile. A blank address returns without stopping anything.
    const QString address = text::trim(playing->streamUrl());
    if (address.isEmpty()) co_return std::nullopt;
    co_await stopPlayback();
    co_return address;
}

// Tried from the most personal choice to the most general. Null means there is nothing to start,
// and togglePlayPause then does nothing.
ChannelPtr PlayerController::_channelToStartWhenIdle() const {
    if (m_lastLiveChannel) return m_lastLiveChannel;
    if (m_guideChannel) return m_guideChannel;
    if (!m_filteredChannels->empty()) return m_filteredChannels->front();
    if (m_playlist && !m_playlist->channels().empty()) return m_playlist->channels().front();
    return nullptr;
}

} // namespace nimbral
