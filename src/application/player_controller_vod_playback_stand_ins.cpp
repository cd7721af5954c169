// Stand-ins for operations of other concerns that movie and episode playback calls. Each keeps the contract
// its callers rely on until its concern replaces it.
#include "application/player_controller.h"

#include "domain/models/series_season.h"

namespace nimbral {

// Stand-in until live playback lands.
QCoro::Task<> PlayerController::selectChannel(ChannelPtr channel,
                                              std::optional<std::chrono::microseconds> initialPosition,
                                              bool isVodOrEpisode) {
    const std::weak_ptr<bool> alive = m_alive;
    cancelNextEpisodeCountdown();
    if (!isVodOrEpisode) {
        co_await _commitActiveVodProgress(true, false, false);
        if (alive.expired()) co_return;
        m_activeVodContext.reset();
        m_lastLiveChannel = channel;
    }
    m_playbackTracker.beginNext();
    emit changed();
    co_await m_engine.open(PlaybackRequest(std::move(channel), !isVodOrEpisode, initialPosition));
}

// Stand-in until restore and details land.
std::optional<XtreamCredentials> PlayerController::_resolveActiveServerXtreamCredentials() const {
    return m_activeXtreamCredentials;
}

// Stand-in until restore and details land: one season of the playlist episodes as listed.
SeriesDetails PlayerController::_buildM3uSeriesDetails(const SeriesItemPtr &series) const {
    SeriesSeason::Fields season;
    season.name = QStringLiteral("Episodes");
    season.episodes = series->sharedM3uEpisodes();
    SeriesDetails::Fields fields;
    fields.series = series;
    fields.seasons.emplace_back(std::move(season));
    return SeriesDetails(std::move(fields));
}

// Stand-in until restore and details land.
void PlayerController::_putSeriesDetailsCacheWithoutEviction(const QString &seriesId, SeriesDetails details) {
    m_seriesDetailsCache.insertOrAssign(seriesId, std::move(details));
}

// Stand-in until user activity lands.
QCoro::Task<> PlayerController::_persistActiveUserActivity(std::optional<QString> targetSourceId) {
    const QString target = targetSourceId.value_or(_activeSourceKey());
    if (target == _activeSourceKey())
        m_userActivityBySource.insertOrAssign(target, _snapshotCurrentUserActivity(target));
    const SourceUserActivity *activity = m_userActivityBySource.find(target);
    if (!activity) co_return;
    co_await _writeUserActivityToStorage(*activity);
}

// Stand-in until user activity lands: the vault file only, its failure swallowed.
QCoro::Task<> PlayerController::_writeUserActivityToStorage(SourceUserActivity activity) {
    try {
        co_await m_vault->saveUserActivity(std::move(activity));
    } catch (const std::exception &) {
    }
}

// Stand-in until user activity lands.
bool PlayerController::_hasStrippedStreamDetails(const QString &) const {
    return false;
}

} // namespace nimbral
