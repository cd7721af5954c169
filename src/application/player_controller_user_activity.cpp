#include "application/player_controller.h"

namespace nimbral {

ChannelList PlayerController::recentChannels() const {
    ChannelList channels;
    if (!m_playlist) return channels;
    const ChannelsById &byId = m_playlist->channelsById();
    for (const QString &id : m_recentChannelIds) {
        if (const ChannelPtr *channel = byId.find(id)) channels.push_back(*channel);
    }
    return channels;
}

SourceUserActivity PlayerController::_snapshotCurrentUserActivity(const QString &sourceId) const {
    SourceUserActivity::Fields fields;
    fields.sourceId = sourceId;
    fields.favoriteChannelIds = m_favoriteChannelIds;
    fields.favoriteMovieIds = m_favoriteMovieIds;
    fields.favoriteSeriesIds = m_favoriteSeriesIds;
    fields.recentChannelIds = m_recentChannelIds;
    fields.continueWatching = m_continueWatchingByKey;
    fields.manualEpgMappings = m_manualEpgMappings;
    fields.lockedCategoryKeys = m_lockedCategoryKeys;
    return SourceUserActivity(std::move(fields));
}

void PlayerController::_applyUserActivitySnapshot(const SourceUserActivity &activity) {
    m_favoriteChannelIds = activity.favoriteChannelIds();
    m_favoriteMovieIds = activity.favoriteMovieIds();
    m_favoriteSeriesIds = activity.favoriteSeriesIds();
    m_recentChannelIds = activity.recentChannelIds();
    m_continueWatchingByKey = activity.continueWatching();
    ++m_userActivityRevision;
    _invalidateContinueWatchingCache();
    m_manualEpgMappings = activity.manualEpgMappings();
    m_lockedCategoryKeys = activity.lockedCategoryKeys();
}

} // namespace nimbral
