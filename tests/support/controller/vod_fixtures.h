#pragma once

#include "core/time/instant.h"
#include "domain/models/series_details.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "domain/playback/playback_status.h"
#include "support/controller/player_controller_peer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Movies, series and playback states for the movie, episode and continue-watching tests.
namespace nimbral::testing {

// A playlist movie at "http://127.0.0.1:9/movie/<id>.mp4", or a provider movie with its own address.
VodItemPtr vodMovie(const QString &id, bool provider = false);
// Episode <id> titled "<title>" (or "Episode <id>") at "http://127.0.0.1:9/series/<id>.mkv".
SeriesEpisode seriesEpisode(const QString &id, std::optional<int64_t> season, std::optional<int64_t> number,
                            const QString &title = {}, std::optional<QString> posterUrl = std::nullopt);
// A series named "Show <id>"; a playlist series carries `episodes`, a provider series none.
SeriesItemPtr showSeries(const QString &id, SeriesEpisodeList episodes = {}, bool provider = false);
// Details with one season per pair (its number, its episodes), each with the cover "<cover prefix><number>.jpg".
SeriesDetails detailsWithSeasons(const SeriesItemPtr &series,
                                 std::vector<std::pair<int64_t, SeriesEpisodeList>> seasons,
                                 const QString &coverPrefix = QStringLiteral("https://img.example/season"));

// Lets the work the controller started without waiting run to its end; false when it did not in time.
bool settleDetachedWork();
// The engine's current state as the controller sees it, set directly so that no snapshot intake runs.
void showPlayback(PlayerControllerPeer &controller, const QString &channelId, PlaybackStatus status,
                  int64_t positionSeconds, int64_t durationSeconds);
// Makes `active` the active source and records every id as a saved source kept on the device, so that each
// one's activity has a vault file.
void rememberSources(PlayerControllerPeer &controller, const QString &active, const QStringList &ids);
// Where the controller finds the provider account: nowhere, the active account or the pending import's.
enum class XtreamAccount { none, active, pending };
void arrangeXtreamAccount(PlayerControllerPeer &controller, XtreamAccount where, const XtreamCredentials &account);
// A resume point of a movie or an episode, as a commit would store it.
ContinueWatchingEntry movieEntry(const QString &movieId, int64_t positionSeconds, Instant updatedAt,
                                 const QString &streamUrl = {});
ContinueWatchingEntry episodeEntry(std::optional<QString> seriesId, const QString &episodeId, int64_t positionSeconds,
                                   Instant updatedAt);
// A fixed moment plus `seconds`, for resume points whose order matters.
inline Instant watchedAt(int64_t seconds) {
    return Instant::fromMillis(1'760'000'000'000 + seconds * 1000, false);
}

} // namespace nimbral::testing
