// The video stage's and the shortcuts' controls of what plays: play and pause, seek and skip, channel
// stepping, volume, mute and tracks.
#include "application/player_controller.h"
#include "application/preference_keys.h"
#include "core/text/number_text.h"

#include <algorithm>

namespace nimbral {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Whole milliseconds, as the engine seeks.
microseconds wholeMilliseconds(microseconds value) {
    // The cast cuts towards zero: 1,234,567 µs becomes 1,234,000 µs.
    return duration_cast<milliseconds>(value);
}

// The channel after (or before) the playing one, wrapping at both ends; the first (or last) when nothing
// plays or the playing channel is not in the list.
ChannelPtr neighbourChannel(const ChannelList &list, const ChannelPtr &playing, bool forward) {
    if (list.empty()) return nullptr;
    if (!playing) return list.front();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const ChannelPtr &c) { return c->id() == playing->id(); });
    // With A, B, C in the list, forward from C gives A and backward from A gives C. The end checks
    // come before std::next and std::prev, which must not step outside the list.
    if (forward) return found == list.end() || std::next(found) == list.end() ? list.front() : *std::next(found);
    return found == list.end() || found == list.begin() ? list.back() : *std::prev(found);
}

// The filtered channels, else the playlist's.
const ChannelList &channelsToStepThrough(const ChannelListPtr &filtered, const PlaylistDocumentPtr &playlist) {
    // Static because a reference is returned; a local empty list would be gone by the time the
    // caller reads it. The playlist may be null, the filtered list may not.
    static const ChannelList none;
    if (!filtered->empty()) return *filtered;
    return playlist ? playlist->channels() : none;
}

} // namespace

QCoro::Task<> PlayerController::togglePlayPause() {
    const std::weak_ptr<bool> alive = m_alive;
    const PlaybackStatus status = m_currentSnapshot.status();
    // After an error there is no running stream to toggle, so the press means another try at the
    // same channel.
    if (status == PlaybackStatus::error && m_currentSnapshot.activeChannel()) {
        co_await retryCurrentChannel();
        co_return;
    }
    // Films and episodes toggle in the engine. Progress is committed only when the press is about
    // to pause, that is, while the status is still playing.
    if (m_activeVodContext || !m_currentSnapshot.isLiveStream()) {
        if (status == PlaybackStatus::playing) {
            co_await _commitActiveVodProgress(true, false, false);
            if (alive.expired()) co_return;
        }
        co_await m_engine.togglePlayPause();
        co_return;
    }
    // From here on the stream is live. Idle starts a channel, paused or completed resumes; while
    // it is playing, buffering or opening no branch matches and the press changes nothing.
    if (!m_currentSnapshot.activeChannel() || status == PlaybackStatus::idle) {
        if (ChannelPtr channel = _channelToStartWhenIdle()) {
            QCoro::Task<> selecting = selectChannel(std::move(channel));
            co_await selecting;
        }
    } else if (status == PlaybackStatus::paused || status == PlaybackStatus::completed) {
        co_await m_engine.play();
    }
}

QCoro::Task<> PlayerController::seek(microseconds position) {
    // Only films and episodes can be sought; a live stream is refused even if a context exists.
    if (!m_activeVodContext || m_currentSnapshot.isLiveStream()) co_return;
    const std::weak_ptr<bool> alive = m_alive;
    const microseconds duration = m_currentSnapshot.duration();
    // With a known duration the target is held between zero and the last whole millisecond: for
    // 90,000.7 ms the upper bound is 90,000 ms. With an unknown duration only negative positions
    // are corrected.
    const microseconds target =
        duration > microseconds::zero()
            ? std::clamp(wholeMilliseconds(position), microseconds::zero(), wholeMilliseconds(duration))
            : std::max(position, microseconds::zero());

    co_await m_engine.seek(target);
    // Playback may have been stopped during the seek, which resets the context, so it is tested
    // again before being written to.
    if (alive.expired() || !m_activeVodContext) co_return;
    // Stored before the commit, so that the context already holds the place jumped to.
    m_activeVodContext->position = target;
    co_await _commitActiveVodProgress(true, true, false);
}

QCoro::Task<> PlayerController::seekRelative(microseconds delta) {
    const microseconds duration = m_currentSnapshot.duration();
    // A relative jump needs a known duration, unlike seek, which accepts a position without one.
    if (!m_activeVodContext || m_currentSnapshot.isLiveStream() || !m_currentSnapshot.activeChannel() ||
        duration <= microseconds::zero())
        co_return;
    // At 5 s a jump of -10 s gives -5 s and is raised to 0; at 5,395 s of 5,400 s a jump of +10 s
    // ends at 5,400 s.
    const microseconds target =
        std::clamp(wholeMilliseconds(m_currentSnapshot.position() + delta), microseconds::zero(), duration);
    co_await seek(target);
}

QCoro::Task<> PlayerController::skipForward(microseconds step) {
    co_await seekRelative(step);
}

QCoro::Task<> PlayerController::skipBackward(microseconds step) {
    // The step is expected to be positive; the sign is turned here.
    co_await seekRelative(-step);
}

QCoro::Task<> PlayerController::nextChannel() {
    co_await _selectNeighbourChannel(true);
}

QCoro::Task<> PlayerController::previousChannel() {
    co_await _selectNeighbourChannel(false);
}

QCoro::Task<> PlayerController::_selectNeighbourChannel(bool forward) {
    // Stepping through channels is off during a film or episode, so a stray key cannot replace it
    // with live TV.
    if (m_activeVodContext) co_return;
    ChannelPtr channel = neighbourChannel(channelsToStepThrough(m_filteredChannels, m_playlist),
                                          m_currentSnapshot.activeChannel(), forward);
    if (!channel) co_return;
    QCoro::Task<> selecting = selectChannel(std::move(channel));
    co_await selecting;
}

QCoro::Task<> PlayerController::setVolume(double volume) {
    const std::weak_ptr<bool> alive = m_alive;
    // The end of the process waits for the engine's reply: the preference is written only after it.
    const async::PendingCount::Ticket underWay = m_changesUnderWay.take(QStringLiteral("the volume"));
    // The ticket lives until the coroutine ends, so it covers the preference write below as well
    // as the engine's reply.
    co_await m_engine.setVolume(volume);
    if (alive.expired()) co_return;
    // The engine already plays at the new volume whether or not it reaches the store.
    _writePreference(
        [volume](KeyValueStore &store) { store.setNumber(preference_keys::volume, num::clamp(volume, 0.0, 100.0)); });
}

QCoro::Task<> PlayerController::adjustVolumeBy(double delta) {
    // Counts from the volume in the snapshot and stops at the bounds: 95 plus 10 gives 100.
    co_await setVolume(num::clamp(m_currentSnapshot.volume() + delta, 0.0, 100.0));
}

QCoro::Task<> PlayerController::toggleMute() {
    co_await m_engine.toggleMute();
}

QCoro::Task<> PlayerController::selectAudioTrack(MediaTrackInfo track) {
    QCoro::Task<> selecting = m_engine.selectAudioTrack(std::move(track));
    co_await selecting;
}

QCoro::Task<> PlayerController::selectSubtitleTrack(MediaTrackInfo track) {
    QCoro::Task<> selecting = m_engine.selectSubtitleTrack(std::move(track));
    co_await selecting;
}

} // namespace nimbral
