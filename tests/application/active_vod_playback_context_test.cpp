#include "application/active_vod_playback_context.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ActiveVodPlaybackContext, TheContentKeyAndThePlayedChannelNameTheItem) {
    VodItem::Fields movie;
    movie.id = "m:7";
    SeriesItem::Fields series;
    series.id = "xtream_series_12";
    series.seriesId = "12";
    SeriesEpisode::Fields episode;
    episode.id = "e3";

    ActiveVodPlaybackContext movieContext;
    movieContext.movie = std::make_shared<const VodItem>(movie);
    EXPECT_EQ(movieContext.contentKey(), u"movie:m:7");
    EXPECT_EQ(movieContext.playableChannelId(), u"movie_m:7");

    ActiveVodPlaybackContext episodeContext;
    episodeContext.kind = ContinueWatchingKind::episode;
    episodeContext.series = std::make_shared<const SeriesItem>(series);
    episodeContext.episode = SeriesEpisode(episode);
    // The series' own id, as the continue-watching entries and the document's series ids use it.
    EXPECT_EQ(episodeContext.contentKey(), u"episode:xtream_series_12:e3");
    // The channel is the episode's alone, and the same as the one the episode is played as.
    EXPECT_EQ(episodeContext.playableChannelId(), u"series_ep_e3");
    EXPECT_EQ(episodeContext.playableChannelId(), episodeContext.episode->toPlayableChannel("Show").id());
}

} // namespace
} // namespace nimbral
