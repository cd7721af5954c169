// Replaying a resume point: the catalogue's item when it still has one, else an item rebuilt from the entry,
// with a provider address rebuilt from the account in use.
#include "application/player_controller.h"

#include "core/text/text.h"
#include "domain/models/series_season.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <algorithm>

namespace nimbral {

namespace {

// Matches only at the start and with case: "xtream_vod_77" without "xtream_vod_" is "77", while a
// text lacking the prefix comes back unchanged.
QString withoutPrefix(const QString &text, QStringView prefix) {
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

// Only a text of no characters gives way to the fallback; one made of spaces is kept.
QString orFallback(const QString &text, const QString &fallback) {
    return text.isEmpty() ? fallback : text;
}

} // namespace

QCoro::Task<> PlayerController::resumeContinueWatching(ContinueWatchingEntry entry) {
    co_await _replayContinueWatching(std::move(entry), false);
}

QCoro::Task<> PlayerController::playFromBeginningContinueWatching(ContinueWatchingEntry entry) {
    co_await _replayContinueWatching(std::move(entry), true);
}

// Both public entry points end here. The entry is taken by value, so it stays alive in the
// coroutine frame while playback is awaited.
QCoro::Task<> PlayerController::_replayContinueWatching(ContinueWatchingEntry entry, bool fromBeginning) {
    const bool addressRebuilt = text::isBlank(entry.streamUrl());
    // Resolved before the catalogue is searched, but used only for an item rebuilt below; an item
    // found there plays with its own address.
    const QString address = _resolveContinueWatchingStreamUrl(entry);
    // Marked a provider item exactly when its address came from the account, so that its next resume point
    // again stores none.
    const bool fromAccount = addressRebuilt && !text::isBlank(address);

    if (entry.kind() == ContinueWatchingKind::movie) {
        VodItemPtr movie;
        if (m_playlist)
            if (const VodItemPtr *found = m_playlist->moviesById().find(entry.itemId())) movie = *found;
        if (!movie) {
            VodItem::Fields fields;
            fields.id = entry.itemId();
            fields.name = entry.title();
            fields.number = 1;
            fields.category = orFallback(entry.category(), QStringLiteral("Movies"));
            fields.posterUrl = entry.posterUrl();
            fields.containerExtension = entry.containerExtension().value_or(QString());
            fields.httpHeaders = entry.httpHeaders();
            fields.streamUrl = address;
            fields.isXtream = fromAccount;
            movie = std::make_shared<const VodItem>(std::move(fields));
        }
        // The last two flags are opposites: (true, false) from the beginning, (false, true) for a
        // resume.
        co_await selectMovie(std::move(movie), fromBeginning, !fromBeginning);
        co_return;
    }

    // An entry without a series id searches the catalogue with an empty text, and the fallback
    // below then builds an id from the item.
    const QString seriesId = entry.seriesId().value_or(QString());
    SeriesItemPtr series;
    if (m_playlist)
        if (const SeriesItemPtr *found = m_playlist->seriesById().find(seriesId)) series = *found;
    // The details cache is searched by this id, so it has to be settled first. With no series and
    // no series id, item "55" gives "series_55".
    const QString resolvedSeriesId =
        series ? series->id() : orFallback(seriesId, QStringLiteral("series_") + entry.itemId());

    std::optional<SeriesEpisode> episode;
    // The episode is looked for in the cached details first, then in the playlist's own list. It
    // is copied out, so it no longer depends on the cache entry.
    if (const SeriesDetails *details = m_seriesDetailsCache.find(resolvedSeriesId)) {
        for (const SeriesSeason &season : details->seasons()) {
            const SeriesEpisodeList &episodes = season.episodes();
            const auto found = std::find_if(episodes.begin(), episodes.end(),
                                            [&](const SeriesEpisode &e) { return e.id() == entry.itemId(); });
            if (found != episodes.end()) {
                episode = *found;
                break;
            }
        }
    }
    if (!episode && series) {
        const SeriesEpisodeList &episodes = series->m3uEpisodes();
        const auto found = std::find_if(episodes.begin(), episodes.end(),
                                        [&](const SeriesEpisode &e) { return e.id() == entry.itemId(); });
        if (found != episodes.end()) episode = *found;
    }
    // Has to be read before the block below fills `episode`; afterwards the test would be false in
    // every case.
    const bool episodeFromAccount = !episode && fromAccount;
    if (!episode) {
        SeriesEpisode::Fields fields;
        fields.id = entry.itemId();
        fields.seasonNumber = entry.seasonNumber();
        fields.episodeNumber = entry.episodeNumber();
        fields.title = entry.title();
        fields.posterUrl = entry.posterUrl();
        fields.containerExtension = entry.containerExtension();
        fields.httpHeaders = entry.httpHeaders();
        fields.streamUrl = address;
        episode.emplace(std::move(fields));
    }

    if (!series) {
        SeriesItem::Fields fields;
        fields.id = resolvedSeriesId;
        // The id keeps its prefix while this field loses it: "xtream_series_42" is stored here as
        // "42".
        fields.seriesId = withoutPrefix(seriesId, u"xtream_series_");
        fields.name = orFallback(entry.seriesName().value_or(QString()), entry.title());
        fields.number = 1;
        fields.category = orFallback(entry.category(), QStringLiteral("Series"));
        fields.posterUrl = entry.posterUrl();
        // A rebuilt series counts as a provider one when the loaded playlist is of that type, or,
        // whatever the playlist, when the episode's address came from the account.
        fields.isXtream =
            (m_playlist && m_playlist->sourceType() == PlaylistSourceType::xtreamCodes) || episodeFromAccount;
        series = std::make_shared<const SeriesItem>(std::move(fields));
    }
    // `episode` holds a value on every path here: found in the cache, found in the playlist, or
    // rebuilt from the entry.
    co_await selectEpisode(std::move(series), std::move(*episode), fromBeginning, false, !fromBeginning);
}

// A stored address wins. Each later early return hands back the entry's blank address, which the
// caller reads as "not from the account".
QString PlayerController::_resolveContinueWatchingStreamUrl(const ContinueWatchingEntry &entry) const {
    if (!text::isBlank(entry.streamUrl())) return entry.streamUrl();
    // Addresses the key/value copy left out and no activity file gave back: a blank entry of such a source
    // may be a playlist item, whose address no account can rebuild.
    if (_hasStrippedStreamDetails(_activeSourceKey())) return entry.streamUrl();
    // The active account comes first; the pending source's credentials serve only while there is
    // none.
    std::optional<XtreamCredentials> credentials = m_activeXtreamCredentials;
    if (!credentials && m_pendingSourceDescriptor) credentials = m_pendingSourceDescriptor->credentials;
    if (!credentials) return entry.streamUrl();

    // An absent or blank extension becomes "mp4", and a stored one is trimmed, so " mkv " gives
    // "mkv".
    const QString extension = entry.containerExtension() && !text::isBlank(*entry.containerExtension())
                                  ? text::trim(*entry.containerExtension())
                                  : QStringLiteral("mp4");
    const bool isMovie = entry.kind() == ContinueWatchingKind::movie;
    // Only movie ids carry a prefix to remove: "xtream_vod_77" with extension "mkv" ends the
    // address in "77.mkv". An episode id is used as it stands.
    const QString itemId = isMovie ? withoutPrefix(entry.itemId(), u"xtream_vod_") : entry.itemId();
    return XtreamLibraryBuilder::streamAddressPrefix(credentials->serverUrl, isMovie ? u"movie" : u"series",
                                                     credentials->username, credentials->password) +
           itemId + u'.' + extension;
}

} // namespace nimbral
