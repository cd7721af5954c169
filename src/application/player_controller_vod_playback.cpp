// Playing movies and episodes: the item being left is committed, the dedicated player opens, and the new
// item starts at its resume point through selectChannel.
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

namespace nimbral {

namespace {

// Resume points closer to the start than this are not worth resuming from.
constexpr int64_t kMinimumResumeSeconds = 5;

// The same movie, or the same episode of the same series, as the context describes.
bool isSameItem(const ActiveVodPlaybackContext &a, const ActiveVodPlaybackContext &b) {
    if (a.kind != b.kind) return false;
    // Missing data makes no match: two contexts that both lack the movie count as different.
    if (a.kind == ContinueWatchingKind::movie) return a.movie && b.movie && a.movie->id() == b.movie->id();
    return a.series && b.series && a.episode && b.episode && a.series->id() == b.series->id() &&
           a.episode->id() == b.episode->id();
}

} // namespace

QCoro::Task<> PlayerController::selectMovie(VodItemPtr movie, bool fromBeginning, bool resumeIfAvailable) {
    ActiveVodPlaybackContext next;
    next.kind = ContinueWatchingKind::movie;
    next.movie = std::move(movie);
    co_await _playVodItem(std::move(next), fromBeginning, true, resumeIfAvailable);
}

// preserveViewMode is passed on inverted, as the changeView of _playVodItem. When both flags are
// set, fromBeginning wins over resumeIfAvailable.
QCoro::Task<> PlayerController::selectEpisode(SeriesItemPtr series, SeriesEpisode episode, bool fromBeginning,
                                              bool preserveViewMode, bool resumeIfAvailable) {
    ActiveVodPlaybackContext next;
    next.kind = ContinueWatchingKind::episode;
    next.series = std::move(series);
    next.episode = std::move(episode);
    co_await _playVodItem(std::move(next), fromBeginning, !preserveViewMode, resumeIfAvailable);
}

// Expects the movie, or both series and episode, to be set to match next.kind. It either brings
// the item already running back into view, or commits the old item, works out the resume point,
// replaces m_activeVodContext and starts the channel.
QCoro::Task<> PlayerController::_playVodItem(ActiveVodPlaybackContext next, bool fromBeginning, bool changeView,
                                             bool resumeIfAvailable) {
    const std::weak_ptr<bool> alive = m_alive;
    const bool isEpisode = next.kind == ContinueWatchingKind::episode;
    const ChannelPtr channel = std::make_shared<const Channel>(
        isEpisode ? next.episode->toPlayableChannel(next.series->name()) : next.movie->toPlayableChannel());
    const ContentSection section = isEpisode ? ContentSection::series : ContentSection::movies;

    // Picking the guarded episode by hand lifts the guard, also when it only brings up the player.
    if (isEpisode && m_lastAdvancedFromEpisodeId == next.episode->id()) m_lastAdvancedFromEpisodeId.reset();

    const ChannelPtr &playing = m_currentSnapshot.activeChannel();
    // The context alone does not prove that the item is playing: the snapshot's channel must match
    // and the stream must be on. An item that has stopped therefore goes through a full start.
    if (!fromBeginning && m_activeVodContext && isSameItem(*m_activeVodContext, next) && playing &&
        playing->id() == channel->id() && _isStreamOn(m_currentSnapshot.status())) {
        if (changeView) _openDedicatedPlaybackFor(section);
        emit changed();
        co_return;
    }

    // Has to run while m_activeVodContext still describes the item being left, and before the
    // resume points are read below, so that a position stored by the commit is the one found
    // there.
    co_await _commitActiveVodProgress(true, false, false);
    if (alive.expired()) co_return;
    cancelNextEpisodeCountdown();
    if (changeView) _openDedicatedPlaybackFor(section);
    if (isEpisode && !m_seriesDetailsCache.contains(next.series->id())) {
        // The fill is best effort: the next-episode logic works without it for playlist series.
        async::runDetached(_ensureSeriesDetailsLoadedInBackground(next.series), [](QString) {});
    }

    const QString key = next.contentKey();
    std::optional<std::chrono::microseconds> resumeAt;
    if (fromBeginning) {
        // Nothing is saved when there was no entry to erase.
        if (continue_watching::eraseEntry(m_continueWatchingByKey, key)) {
            _invalidateContinueWatchingCache();
            _startDetached(_persistActiveUserActivity(), QStringLiteral("Saving the playback position failed: "));
        }
    } else if (resumeIfAvailable) {
        const ContinueWatchingEntry *stored = m_continueWatchingByKey.find(key);
        // A stored position of 4 seconds leaves resumeAt empty and the item starts at zero; one of
        // 5 seconds is resumed.
        if (stored && stored->positionSeconds() >= kMinimumResumeSeconds)
            resumeAt = std::chrono::seconds(stored->positionSeconds());
    }

    // Looked up apart from the resume branch, because a known duration is kept even when the item
    // is not resumed. After fromBeginning the entry is gone and the duration starts at zero.
    const ContinueWatchingEntry *stored = m_continueWatchingByKey.find(key);
    const int64_t resumeSeconds = resumeAt ? std::chrono::duration_cast<std::chrono::seconds>(*resumeAt).count() : 0;
    next.sourceId = _activeSourceKey();
    next.position = resumeAt.value_or(std::chrono::microseconds(0));
    next.duration = stored && stored->durationSeconds() > 0 ? std::chrono::microseconds(stored->totalDuration())
                                                            : std::chrono::microseconds(0);
    // Both marks start at the resume point: for 754 stored seconds the position is 754,000,000
    // microseconds and both marks are 754. Without a resume point all three are zero.
    next.lastCommittedPositionSeconds = resumeSeconds;
    next.lastPersistedPositionSeconds = resumeSeconds;
    next.upNextDismissed = false;
    // next is moved from here, so channel and key had to be taken from it earlier.
    m_activeVodContext = std::move(next);

    co_await selectChannel(channel, resumeAt, true);
}

// Whether to return home is noted only when the player opens. Going on to another episode finds
// m_isHomeOpen already false, and noting that would lose the way home that exitDedicatedPlayback
// uses.
void PlayerController::_openDedicatedPlaybackFor(ContentSection section) {
    if (!m_isDedicatedPlaybackOpen) m_dedicatedPlaybackReturnsToHome = m_isHomeOpen;
    m_isHomeOpen = false;
    m_isDedicatedPlaybackOpen = true;
    m_dedicatedPlaybackReturnSection = section;
}

// Details of a playlist series are built without a request. Those of an Xtream series are fetched
// with the active server's credentials or, failing that, the pending source's; with neither it
// ends without touching the cache.
QCoro::Task<> PlayerController::_ensureSeriesDetailsLoadedInBackground(SeriesItemPtr series) {
    if (m_seriesDetailsCache.contains(series->id())) co_return;
    if (!series->isXtream()) {
        _putSeriesDetailsCacheWithoutEviction(series->id(), _buildM3uSeriesDetails(series));
        emit changed();
        co_return;
    }
    std::optional<XtreamCredentials> credentials = _resolveActiveServerXtreamCredentials();
    if (!credentials && m_pendingSourceDescriptor) credentials = m_pendingSourceDescriptor->credentials;
    if (!credentials) co_return;

    const std::weak_ptr<bool> alive = m_alive;
    // No tracker owns this fetch: a details page opened meanwhile must not cancel it.
    auto token = std::make_shared<OperationToken>(0);
    SeriesDetails details = co_await m_xtreamClient->fetchSeriesDetails(*credentials, series, token);
    if (alive.expired()) co_return;
    _putSeriesDetailsCacheWithoutEviction(series->id(), std::move(details));
    emit changed();
}

// failureContext is copied into the handler, which can run after the caller's string is gone.
void PlayerController::_startDetached(QCoro::Task<> task, const QString &failureContext) {
    async::runDetached(std::move(task), [&logger = m_logger, failureContext](QString failure) {
        logger.warning(QString::fromUtf8(kLogTag), failureContext + failure);
    });
}

} // namespace nimbral
