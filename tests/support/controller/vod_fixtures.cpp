/*
 * Builds on-demand items, series details and continue-watching entries, mostly from short ids, and
 * writes playback, source and account state straight into a controller. Default names and content
 * keys are derived from the ids, so distinct ids give distinguishable items. The controller
 * helpers assign members directly and call no controller methods, so a test must start whatever
 * should follow from the new state.
 */
#include "support/controller/vod_fixtures.h"

#include "core/async/run_detached.h"
#include "domain/models/saved_source_record.h"
#include "domain/models/series_season.h"
#include "support/run_task.h"

namespace nimbral::testing {

// The id "m1" gives the name "Movie m1" and a stream address ending in "/m1.mp4". number is 1 for
// each movie, so tests must tell movies apart by id.
VodItemPtr vodMovie(const QString &id, bool provider) {
    VodItem::Fields fields;
    fields.id = id;
    fields.number = 1;
    fields.name = QStringLiteral("Movie ") + id;
    fields.category = QStringLiteral("Drama");
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/movie/") + id + QStringLiteral(".mp4");
    fields.posterUrl = QStringLiteral("https://img.example/") + id + QStringLiteral(".jpg");
    fields.containerExtension = QStringLiteral("mp4");
    fields.isXtream = provider;
    return std::make_shared<const VodItem>(std::move(fields));
}

SeriesEpisode seriesEpisode(const QString &id, std::optional<int64_t> season, std::optional<int64_t> number,
                            const QString &title, std::optional<QString> posterUrl) {
    SeriesEpisode::Fields fields;
    fields.id = id;
    fields.seasonNumber = season;
    fields.episodeNumber = number;
    // An empty title stands for the default, so id "e1" becomes "Episode e1" and an episode with
    // an empty title cannot be made here.
    fields.title = title.isEmpty() ? QStringLiteral("Episode ") + id : title;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/series/") + id + QStringLiteral(".mkv");
    fields.containerExtension = QStringLiteral("mkv");
    fields.posterUrl = std::move(posterUrl);
    return SeriesEpisode(std::move(fields));
}

SeriesItemPtr showSeries(const QString &id, SeriesEpisodeList episodes, bool provider) {
    SeriesItem::Fields fields;
    fields.id = id;
    fields.seriesId = id;
    fields.number = 1;
    fields.name = QStringLiteral("Show ") + id;
    fields.category = QStringLiteral("Comedy");
    fields.posterUrl = QStringLiteral("https://img.example/") + id + QStringLiteral(".jpg");
    fields.isXtream = provider;
    fields.m3uEpisodes = std::make_shared<const SeriesEpisodeList>(std::move(episodes));
    return std::make_shared<const SeriesItem>(std::move(fields));
}

SeriesDetails detailsWithSeasons(const SeriesItemPtr &series,
                                 std::vector<std::pair<int64_t, SeriesEpisodeList>> seasons,
                                 const QString &coverPrefix) {
    SeriesDetails::Fields fields;
    fields.series = series;
    // series has to be non-null, because its poster is read here.
    fields.posterUrl = series->posterUrl();
    // The list is walked through a non-const reference so that the episodes below really move; a
    // const one would copy them. Seasons keep the order given, and number 2 with prefix "cover-"
    // yields "Season 2" and "cover-2.jpg".
    for (auto &[number, episodes] : seasons) {
        SeriesSeason::Fields season;
        season.seasonNumber = number;
        season.name = QStringLiteral("Season ") + QString::number(number);
        season.coverUrl = coverPrefix + QString::number(number) + QStringLiteral(".jpg");
        season.episodes = std::make_shared<const SeriesEpisodeList>(std::move(episodes));
        fields.seasons.emplace_back(std::move(season));
    }
    return SeriesDetails(std::move(fields));
}

// Waits on the number of running detached tasks, not on a particular one, and passes on
// spinUntil's result, so callers should check it before relying on finished work.
bool settleDetachedWork() {
    return spinUntil([] { return async::runningDetachedTasks() == 0; });
}

void showPlayback(PlayerControllerPeer &controller, const QString &channelId, PlaybackStatus status,
                  int64_t positionSeconds, int64_t durationSeconds) {
    Channel::Fields channel;
    channel.id = channelId;
    channel.name = channelId;
    PlaybackSnapshot::Fields fields;
    fields.status = status;
    fields.activeChannel = std::make_shared<const Channel>(std::move(channel));
    fields.isLiveStream = false;
    fields.position = std::chrono::seconds(positionSeconds);
    fields.duration = std::chrono::seconds(durationSeconds);
    // The whole snapshot is replaced, so fields not set above fall back to their defaults instead
    // of keeping earlier values.
    controller.m_currentSnapshot = PlaybackSnapshot(std::move(fields));
}

void rememberSources(PlayerControllerPeer &controller, const QString &active, const QStringList &ids) {
    controller.m_activeSourceId = active;
    for (const QString &id : ids) {
        SavedSourceRecord::Fields fields;
        fields.sourceId = id;
        fields.playlistName = QStringLiteral("Source ") + id;
        fields.rememberOnDevice = true;
        // Records are appended to those already there, so a second call with the same id adds a
        // second record. active need not be among ids.
        controller.m_savedSourceRecords.push_back(SavedSourceRecord(std::move(fields)));
    }
}

void arrangeXtreamAccount(PlayerControllerPeer &controller, XtreamAccount where, const XtreamCredentials &account) {
    // The place not chosen keeps its old contents, and any other value of where changes nothing.
    if (where == XtreamAccount::active) controller.m_activeXtreamCredentials = account;
    if (where == XtreamAccount::pending) {
        ImportSourceDescriptor pending;
        pending.kind = ImportSourceKind::xtream;
        pending.credentials = account;
        controller.m_pendingSourceDescriptor = pending;
    }
}

ContinueWatchingEntry movieEntry(const QString &movieId, int64_t positionSeconds, Instant updatedAt,
                                 const QString &streamUrl) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::movieKey(movieId);
    fields.kind = ContinueWatchingKind::movie;
    fields.itemId = movieId;
    fields.title = QStringLiteral("Movie ") + movieId;
    fields.streamUrl = streamUrl;
    fields.positionSeconds = positionSeconds;
    // With a fixed length of 6000 seconds, a position of 1500 stands at 25 percent.
    fields.durationSeconds = 6000;
    fields.updatedAt = updatedAt;
    return ContinueWatchingEntry(std::move(fields));
}

ContinueWatchingEntry episodeEntry(std::optional<QString> seriesId, const QString &episodeId, int64_t positionSeconds,
                                   Instant updatedAt) {
    ContinueWatchingEntry::Fields fields;
    // The series id must be read before the move below. Without one, the key is built from an
    // empty string while seriesId itself stays unset.
    fields.contentKey = ContinueWatchingEntry::episodeKey(seriesId.value_or(QString()), episodeId);
    fields.kind = ContinueWatchingKind::episode;
    fields.itemId = episodeId;
    fields.seriesId = std::move(seriesId);
    fields.title = QStringLiteral("Episode ") + episodeId;
    fields.positionSeconds = positionSeconds;
    fields.durationSeconds = 1200;
    fields.updatedAt = updatedAt;
    return ContinueWatchingEntry(std::move(fields));
}

} // namespace nimbral::testing
