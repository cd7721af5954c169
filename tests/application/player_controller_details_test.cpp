/*
 * Exercises the controller's movie and series detail pages: caching, details built from catalogue
 * items, provider fetches, season tabs and cast photos. A typical test builds a ControllerRig,
 * queues provider answers on its fake Xtream client, sets account state directly on the controller
 * and drives a page-opening coroutine with runTask. It then compares three things: what the
 * controller exposes, the keys left in its caches, and the calls and notifications the rig
 * recorded. Holding a scripted operation freezes a fetch midway, so a test can look at the loading
 * state or interrupt it before releasing the answer. Answers and holds have to be in place before
 * the page is opened.
 */
#include "application/player_controller.h"

#include "infrastructure/xtream/xtream_exception.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;
using testing::runTask;

// Having an account is what lets the controller ask the provider. The answers themselves come from
// the queues a test fills on the rig.
XtreamCredentials credentials() {
    return {"http://127.0.0.1:9", "user", "pass", XtreamStreamFormat::mpegTs};
}

// Fills the descriptive fields so a test can check which of them survive into built details. The
// xtream flag selects the path: false builds details from the item alone, true asks the provider
// when an account is available.
VodItemPtr movie(const QString &id, bool xtream = false) {
    return std::make_shared<const VodItem>(VodItem::Fields{.id = id,
                                                           .name = "Movie " + id,
                                                           .streamUrl = "http://127.0.0.1:9/" + id + ".mkv",
                                                           .category = "Drama",
                                                           .posterUrl = "http://127.0.0.1:9/p.jpg",
                                                           .backdropUrl = "http://127.0.0.1:9/b.jpg",
                                                           .containerExtension = "mkv",
                                                           .rating = "7.5",
                                                           .releaseYear = "2001",
                                                           .plot = "A plot",
                                                           .genre = "Drama",
                                                           .isXtream = xtream});
}

// Season and number are optional because playlist entries may lack either one, and the grouping
// tests depend on such gaps.
SeriesEpisode episode(const QString &id, std::optional<int64_t> season, std::optional<int64_t> number,
                      const QString &title) {
    return SeriesEpisode(SeriesEpisode::Fields{.id = id,
                                               .seasonNumber = season,
                                               .episodeNumber = number,
                                               .title = title,
                                               .streamUrl = "http://127.0.0.1:9/" + id + ".ts"});
}

// The id doubles as the provider's series id, so it also appears in the recorded fetch calls. With
// no episodes given, the item still holds a non-null pointer to an empty list.
SeriesItemPtr series(const QString &id, bool xtream = false, SeriesEpisodeList episodes = {}) {
    return std::make_shared<const SeriesItem>(
        SeriesItem::Fields{.id = id,
                           .seriesId = id,
                           .name = "Series " + id,
                           .category = "Crime",
                           .backdropUrl = "http://127.0.0.1:9/sb.jpg",
                           .plot = "Series plot",
                           .isXtream = xtream,
                           .m3uEpisodes = std::make_shared<const SeriesEpisodeList>(std::move(episodes))});
}

// Members get a name and nothing else, so a photo for one of them has to come from the lookup.
CastMemberList cast(const QStringList &names) {
    CastMemberList members;
    for (const QString &name : names)
        members.emplace_back(CastMember::Fields{.name = name});
    return members;
}

// The director is a marker: catalogue items here carry none, so seeing it proves that the details
// came from a provider answer.
VodDetails providerMovieDetails(const VodItemPtr &item, const QStringList &castNames = {}) {
    return VodDetails(
        VodDetails::Fields{.movie = item, .director = "Provider director", .castMembers = cast(castNames)});
}

// Seasons are numbered from 1 while tabs are indexed from 0, so three seasons give tabs 0 to 2.
// Tests also use the season count to tell one version of a cached entry from another.
SeriesDetails providerSeriesDetails(const SeriesItemPtr &item, int seasons, const QStringList &castNames = {}) {
    SeriesDetails::Fields fields{.series = item, .castMembers = cast(castNames)};
    for (int i = 1; i <= seasons; ++i)
        fields.seasons.emplace_back(SeriesSeason::Fields{.seasonNumber = i, .name = QString::number(i)});
    return SeriesDetails(std::move(fields));
}

// Returns keys in the cache's own iteration order, which the eviction tests read as oldest first.
// The auto parameter lets the movie and series caches share it.
QStringList cacheKeysOf(const auto &cache) {
    QStringList keys;
    for (const auto &entry : cache)
        keys.append(entry.first);
    return keys;
}

// Both ends are included: a range from 5 to 60 yields 56 ids. A first above last yields an empty
// list.
QStringList idRange(const QString &prefix, int first, int last) {
    QStringList ids;
    for (int i = first; i <= last; ++i)
        ids.append(prefix + QString::number(i));
    return ids;
}

// ---------------------------------------------------------------- caches

TEST(PlayerControllerDetails, TheMovieCacheKeepsTheSixtyUsedMostRecently) {
    struct Case {
        const char *name;
        QStringList opened;
        QStringList expectedFirst; // the cache's first keys, oldest first
        QString expectedLast;
    };
    const QStringList sixty = idRange("m", 1, 60);
    // In the third case, opening m1 again moves it behind m60, leaving m2 as the oldest. Adding
    // m61 then makes 61 entries, m2 is dropped, and the cache starts with m3 and m4.
    const Case cases[] = {
        {"sixty fit", sixty, {"m1", "m2"}, "m60"},
        {"the 61st evicts the first", sixty + QStringList{"m61"}, {"m2", "m3"}, "m61"},
        {"a hit makes the entry newest, so the next one evicts the one after it",
         sixty + QStringList{"m1", "m61"},
         {"m3", "m4"},
         "m61"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // These are playlist movies, so opening them needs neither an account nor a queued answer,
        // yet each one still goes through the cache.
        PlayerControllerPeer &controller = rig.build();
        for (const QString &id : c.opened)
            runTask(controller.openMovieDetails(movie(id)));
        const QStringList keys = cacheKeysOf(controller.m_movieDetailsCache);
        // The size is 60 in every case, because the longer sequences contain 61 distinct ids and
        // lose exactly one.
        EXPECT_EQ(keys.size(), 60);
        EXPECT_EQ(keys.mid(0, 2), c.expectedFirst);
        EXPECT_EQ(keys.last(), c.expectedLast);
    }
}

// The regular insert trims the cache back to 60 entries, while the other one only appends. The
// excess has to survive until a regular insert comes along, which then removes as many old entries
// as needed rather than just one.
TEST(PlayerControllerDetails, AnInsertWithoutEvictionGrowsTheSeriesCacheUntilTheNextRegularInsert) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    for (const QString &id : idRange("s", 1, 60))
        controller._putSeriesDetailsCache(id, providerSeriesDetails(series(id), 1));
    controller._putSeriesDetailsCacheWithoutEviction("b1", providerSeriesDetails(series("b1"), 1));
    controller._putSeriesDetailsCacheWithoutEviction("b2", providerSeriesDetails(series("b2"), 1));
    EXPECT_EQ(cacheKeysOf(controller.m_seriesDetailsCache), (idRange("s", 1, 60) + QStringList{"b1", "b2"}));

    // Re-inserting a key moves it last without trimming.
    controller._putSeriesDetailsCacheWithoutEviction("s1", providerSeriesDetails(series("s1"), 2));
    // The count stays at 62 because an existing key is replaced, not added a second time.
    EXPECT_EQ(cacheKeysOf(controller.m_seriesDetailsCache).size(), 62);
    EXPECT_EQ(cacheKeysOf(controller.m_seriesDetailsCache).last(), u"s1");
    // The first s1 had one season, so finding two shows that the value was replaced along with the
    // position.
    EXPECT_EQ(controller.m_seriesDetailsCache.find("s1")->seasons().size(), 2u);

    // Before this insert the order is s2 to s60, b1, b2, s1, which is 62 entries. Adding r makes
    // 63, so the three oldest, s2, s3 and s4, go and 60 remain.
    controller._putSeriesDetailsCache("r", providerSeriesDetails(series("r"), 1));
    EXPECT_EQ(cacheKeysOf(controller.m_seriesDetailsCache), (idRange("s", 5, 60) + QStringList{"b1", "b2", "s1", "r"}));
}

TEST(PlayerControllerDetails, ACachedProviderItemOpensWithoutARequest) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeXtreamCredentials = credentials();
    const VodItemPtr film = movie("v1", true);
    const SeriesItemPtr show = series("x1", true);
    // One answer of each kind is queued, enough for the first opening of each page. The second
    // opening has to be served from the cache.
    rig.xtream->vodDetails.push(providerMovieDetails(film));
    rig.xtream->seriesDetails.push(providerSeriesDetails(show, 2));
    runTask(controller.openMovieDetails(film));
    runTask(controller.selectSeries(show));
    // Moves off the first tab so that the later check for index 0 proves that reopening resets the
    // tab.
    controller.selectSeasonIndex(1);
    // Both pages are closed first, so the details seen afterwards must have been restored by the
    // reopening and are not left over.
    controller.closeSelectedMovie();
    controller.closeSelectedSeries();

    const int before = rig.notifications();
    runTask(controller.openMovieDetails(film));
    runTask(controller.selectSeries(show));
    EXPECT_EQ(rig.xtream->script.calls(), (QStringList{"fetchVodDetails(v1)", "fetchSeriesDetails(x1)"}));
    // A cached page notifies once, since there is no loading state to announce. A fetched page
    // notifies twice, once for loading and once for the result.
    EXPECT_EQ(rig.notifications(), before + 2);
    ASSERT_TRUE(controller.selectedMovieDetails());
    EXPECT_EQ(controller.selectedMovieDetails()->director(), u"Provider director");
    ASSERT_TRUE(controller.selectedSeriesDetails());
    EXPECT_EQ(controller.selectedSeriesDetails()->seasons().size(), 2u);
    EXPECT_EQ(controller.selectedSeasonIndex(), 0);

    // Retrying drops the entry and asks again.
    rig.xtream->vodDetails.push(providerMovieDetails(film));
    runTask(controller.retryLoadMovieDetails());
    runTask(controller.retryLoadSeriesDetails());
    EXPECT_EQ(rig.xtream->script.count("fetchVodDetails"), 2);
    EXPECT_EQ(rig.xtream->script.count("fetchSeriesDetails"), 2);
}

// ---------------------------------------------------------------- details built from the catalogue

TEST(PlayerControllerDetails, APlaylistSeriesGetsItsSeasonsFromItsEpisodes) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The episodes are deliberately out of order and cover a special (season 0), a missing season,
    // missing episode numbers and a duplicate number, so that neither playlist order nor a plain
    // numeric sort would pass.
    const SeriesItemPtr show = series("s1", false,
                                      {
                                          episode("a", 2, 1, "S2E1"),
                                          episode("b", 0, 1, "Special"),
                                          episode("c", 1, 3, "Third"),
                                          episode("d", std::nullopt, 2, "Loose"),
                                          episode("e", 1, std::nullopt, "beta"),
                                          episode("f", 1, 1, "First"),
                                          episode("g", 1, std::nullopt, "Alpha"),
                                          episode("h", 1, 3, "Third again"),
                                      });
    runTask(controller.selectSeries(show));

    ASSERT_TRUE(controller.selectedSeriesDetails());
    const SeriesDetails &details = *controller.selectedSeriesDetails();
    QStringList names;
    std::vector<std::optional<int64_t>> numbers;
    for (const SeriesSeason &season : details.seasons()) {
        names.append(season.name());
        numbers.push_back(season.seasonNumber());
    }
    // Numbered seasons come first in ascending order, then season 0 as the specials, then the
    // episodes without a season. Season 0 therefore keeps its number but not its numeric place.
    EXPECT_EQ(names, (QStringList{"Season 1", "Season 2", "Specials", "Episodes (Unnumbered Season)"}));
    EXPECT_EQ(numbers, (std::vector<std::optional<int64_t>>{1, 2, 0, std::nullopt}));
    // Season 1 receives c, e, f, g and h. By number, f (1) leads and c and h (both 3) follow in
    // playlist order; g and e have no number, and "Alpha" sorts before "beta" although e was
    // listed first.
    QStringList seasonOne;
    for (const SeriesEpisode &e : details.seasons().front().episodes())
        seasonOne.append(e.id());
    // Numbered first by number (ties keep playlist order), then the rest by title code units.
    EXPECT_EQ(seasonOne, (QStringList{"f", "c", "h", "g", "e"}));
    EXPECT_EQ(details.backdropUrls(), QStringList{"http://127.0.0.1:9/sb.jpg"});
    EXPECT_EQ(details.plot(), u"Series plot");
    EXPECT_TRUE(details.castMembers().empty());
    EXPECT_EQ(details.metadataSourceLabel(), u"Provider");
    EXPECT_TRUE(controller.m_seriesDetailsCache.contains("s1"));
    // A playlist series is complete without the provider, so no request may be made even though
    // the page was opened through the same method.
    EXPECT_TRUE(rig.xtream->script.calls().isEmpty());
}

// Specials are not simply last among the numbered seasons; they hold a fixed rank between 8999 and
// 9001. A change to the sort key must keep both sides of that boundary.
TEST(PlayerControllerDetails, SeasonsAboveSpecialsComeAfterThem) {
    const SeriesDetails details = PlayerControllerPeer::_buildM3uSeriesDetails(
        series("s", false, {episode("a", 9001, 1, "x"), episode("b", 0, 1, "y"), episode("c", 8999, 1, "z")}));
    QStringList names;
    for (const SeriesSeason &season : details.seasons())
        names.append(season.name());
    EXPECT_EQ(names, (QStringList{"Season 8999", "Specials", "Season 9001"}));
}

TEST(PlayerControllerDetails, WithoutCredentialsAProviderMovieIsBuiltFromItsItemAndASeriesFails) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The item is flagged as a provider movie, but no account is set in any form. A movie item
    // holds enough to show a page by itself, whereas a series needs the provider for its episodes.
    const VodItemPtr film = movie("v1", true);
    runTask(controller.openMovieDetails(film));
    runTask(controller.selectSeries(series("x1", true)));

    ASSERT_TRUE(controller.selectedMovieDetails());
    const VodDetails &built = *controller.selectedMovieDetails();
    // Compares shared pointers, so the details must refer to the very item that was opened and not
    // to an equal copy.
    EXPECT_EQ(built.sharedMovie(), film);
    EXPECT_EQ(built.releaseYear(), u"2001");
    EXPECT_EQ(built.rating(), u"7.5");
    EXPECT_EQ(built.posterUrl(), u"http://127.0.0.1:9/p.jpg");
    EXPECT_EQ(built.backdropUrls(), QStringList{"http://127.0.0.1:9/b.jpg"});
    ASSERT_TRUE(built.technicalSpecs());
    // The container is taken from the item's file extension. The codec stays empty because the
    // catalogue item says nothing about it.
    EXPECT_EQ(built.technicalSpecs()->container(), u"mkv");
    EXPECT_FALSE(built.technicalSpecs()->videoCodec());
    EXPECT_TRUE(built.castMembers().empty());
    EXPECT_FALSE(controller.movieDetailsError());
    // This fallback must stay out of the cache. A cached entry is served without a request, so
    // storing it would hide the provider's fuller details once an account is available.
    EXPECT_TRUE(controller.m_movieDetailsCache.empty());

    EXPECT_FALSE(controller.selectedSeriesDetails());
    // The failure is reported without leaving the loading flag set, which would otherwise keep the
    // page waiting for an answer that was never requested.
    EXPECT_FALSE(controller.isLoadingSeriesDetails());
    EXPECT_EQ(controller.seriesDetailsError(), u"No active Xtream credentials available to fetch series episodes.");
    EXPECT_TRUE(rig.xtream->script.calls().isEmpty());

    // A playlist movie's details are cached and have no backdrop.
    runTask(controller.openMovieDetails(movie("p1")));
    // The fixture sets a backdrop on this item too, so the empty list comes from the playlist path
    // leaving it out, not from missing data.
    EXPECT_TRUE(controller.selectedMovieDetails()->backdropUrls().isEmpty());
    EXPECT_FALSE(controller.selectedMovieDetails()->backdropUrl());
    EXPECT_EQ(cacheKeysOf(controller.m_movieDetailsCache), QStringList{"p1"});
}

// ---------------------------------------------------------------- provider fetches

TEST(PlayerControllerDetails, ProviderDetailsAreFetchedWithTheActiveOrPendingAccount) {
    struct Case {
        const char *name;
        // Runs after the rig is built and before the series is opened, so each case starts from a
        // controller with no account and adds only the state it names.
        std::function<void(PlayerControllerPeer &)> arrange;
        bool fetches;
    };
    const Case cases[] = {
        {"active credentials", [](auto &c) { c.m_activeXtreamCredentials = credentials(); }, true},
        {"the saved secret of the active source",
         [](auto &c) {
             // The active source id and the key of the saved secret have to match, because the
             // secret is looked up for the active source.
             c.m_activeSourceId = "src_a";
             c.m_secretsBySource.insertOrAssign("src_a", SavedSourceSecret({.sourceId = "src_a",
                                                                            .xtreamServerUrl = "http://127.0.0.1:9",
                                                                            .xtreamUsername = "u",
                                                                            .xtreamPassword = "p"}));
         },
         true},
        {"the pending import's account",
         [](auto &c) {
             ImportSourceDescriptor pending;
             pending.kind = ImportSourceKind::xtream;
             pending.credentials = credentials();
             // Covers an import that is still under way: its account sits in the descriptor, and
             // neither active credentials nor a saved secret exist yet.
             c.m_pendingSourceDescriptor = pending;
         },
         true},
        {"a pending import without an account", [](auto &c) { c.m_pendingSourceDescriptor = ImportSourceDescriptor{}; },
         false},
        {"nothing", [](auto &) {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        c.arrange(controller);
        const SeriesItemPtr show = series("x1", true);
        // Queued even for the cases that must not fetch, so their missing details cannot be put
        // down to a missing answer.
        rig.xtream->seriesDetails.push(providerSeriesDetails(show, 1));
        runTask(controller.selectSeries(show));
        EXPECT_EQ(rig.xtream->script.count("fetchSeriesDetails"), c.fetches ? 1 : 0);
        // Exactly one outcome is expected: details without an error after a fetch, or an error
        // without details when no account was found.
        EXPECT_EQ(controller.selectedSeriesDetails().has_value(), c.fetches);
        EXPECT_EQ(controller.seriesDetailsError().has_value(), !c.fetches);
    }
}

TEST(PlayerControllerDetails, AFetchShowsLoadingThenItsDetailsOrItsError) {
    struct Case {
        const char *name;
        std::exception_ptr failure; // null: the fetch succeeds
        std::optional<QString> expectedError;
    };
    // Provider exceptions carry a message meant for display, so it is shown unchanged. Other
    // exceptions may quote a stream URL, whose user name and password segments are replaced:
    // "live/someone/hidden/5.ts" becomes "live/<redacted>/<redacted>/5.ts".
    const Case cases[] = {
        {"success", nullptr, std::nullopt},
        {"a provider failure shows its message",
         std::make_exception_ptr(XtreamException("Cannot Reach Xtream Server", "The server did not answer.")),
         "The server did not answer."},
        {"any other failure shows its redacted text",
         std::make_exception_ptr(std::runtime_error("GET http://h.test/live/someone/hidden/5.ts failed")),
         "GET http://h.test/live/<redacted>/<redacted>/5.ts failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool isSeries : {false, true}) {
            SCOPED_TRACE(isSeries ? "series" : "movie");
            ControllerRig rig;
            PlayerControllerPeer &controller = rig.build();
            controller.m_activeXtreamCredentials = credentials();
            const QString operation = isSeries ? "fetchSeriesDetails" : "fetchVodDetails";
            // The hold must be set before the page is opened; otherwise the answer could arrive at
            // once and the loading state would never be seen.
            rig.xtream->script.hold(operation);
            if (c.failure) rig.xtream->script.failNext(operation, c.failure);
            const VodItemPtr film = movie("v1", true);
            const SeriesItemPtr show = series("x1", true);
            rig.xtream->vodDetails.push(providerMovieDetails(film, {"Ann"}));
            rig.xtream->seriesDetails.push(providerSeriesDetails(show, 1, {"Ann"}));
            // The task begins running when it is created and stops at the held fetch. Keeping it
            // in a variable lets the checks below run while it is suspended.
            QCoro::Task<> opening = isSeries ? controller.selectSeries(show) : controller.openMovieDetails(film);

            // These three lambdas pick the movie or series getter, so both kinds go through
            // identical checks. They read the controller on each call and can be used before and
            // after the release.
            const auto loading = [&] {
                return isSeries ? controller.isLoadingSeriesDetails() : controller.isLoadingMovieDetails();
            };
            const auto shown = [&] {
                return isSeries ? controller.selectedSeriesDetails().has_value()
                                : controller.selectedMovieDetails().has_value();
            };
            const auto error = [&] {
                return isSeries ? controller.seriesDetailsError() : controller.movieDetailsError();
            };
            EXPECT_TRUE(loading());
            EXPECT_FALSE(shown());
            // One notification announces loading. The second, checked after the release, announces
            // the details or the error together with the end of loading.
            EXPECT_EQ(rig.notifications(), 1);

            rig.xtream->script.release(operation);
            runTask(std::move(opening));
            EXPECT_FALSE(loading());
            EXPECT_EQ(shown(), !c.expectedError);
            EXPECT_EQ(error(), c.expectedError);
            EXPECT_EQ(rig.notifications(), 2);
            const auto &cache =
                isSeries ? cacheKeysOf(controller.m_seriesDetailsCache) : cacheKeysOf(controller.m_movieDetailsCache);
            // A failed fetch must leave no entry, or a later opening would be served from the
            // cache instead of asking again.
            EXPECT_EQ(cache.size(), c.expectedError ? 0 : 1);
            // The fetched cast goes to the photo lookup.
            EXPECT_EQ(controller.seams.callsOf("_startCastPhotoEnrichment"),
                      c.expectedError ? QStringList{} : QStringList{"_startCastPhotoEnrichment(1 members)"});
        }
    }
}

TEST(PlayerControllerDetails, ALateAnswerNeverReachesAnotherPage) {
    struct Case {
        const char *name;
        // Called while the fetch is held, so the interruption always lands between the request and
        // its answer.
        std::function<void(PlayerControllerPeer &)> interrupt;
        std::optional<QString> expectedMovie; // the movie open afterwards
    };
    // An import leaves v1 open, yet its pending answer must still be dropped, so comparing movie
    // ids is not enough there. p2 is a playlist movie and opens without touching the held fetch.
    const Case cases[] = {
        {"the page was closed", [](auto &c) { c.closeSelectedMovie(); }, std::nullopt},
        {"an import began", [](auto &c) { c._beginImportOperation(); }, "v1"},
        {"another playlist movie was opened", [](auto &c) { runTask(c.openMovieDetails(movie("p2"))); }, "p2"},
        // The fetch's token stays current here; only the open movie's id tells the answer is stale.
        {"the selected movie changed without a new fetch", [](auto &c) { c.m_selectedMovie = movie("p3"); }, "p3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeXtreamCredentials = credentials();
        const VodItemPtr film = movie("v1", true);
        rig.xtream->vodDetails.push(providerMovieDetails(film));
        rig.xtream->script.hold("fetchVodDetails");
        QCoro::Task<> opening = controller.openMovieDetails(film);
        c.interrupt(controller);
        // Recorded after the interruption, because each case leaves its own loading state and
        // notification count. The late answer must change neither.
        const bool loadingBefore = controller.isLoadingMovieDetails();
        const int notificationsBefore = rig.notifications();

        rig.xtream->script.release("fetchVodDetails");
        runTask(std::move(opening));
        EXPECT_EQ(rig.notifications(), notificationsBefore);
        EXPECT_EQ(controller.isLoadingMovieDetails(), loadingBefore);
        EXPECT_FALSE(controller.movieDetailsError());
        // A dropped answer is not cached either, so it cannot resurface when v1 is opened later.
        EXPECT_FALSE(controller.m_movieDetailsCache.contains("v1"));
        EXPECT_EQ(controller.selectedMovie() ? std::optional(controller.selectedMovie()->id()) : std::nullopt,
                  c.expectedMovie);
        // Details may legitimately be present, as when p2 has been opened, but they must not be
        // those of v1.
        if (controller.selectedMovieDetails()) {
            EXPECT_NE(controller.selectedMovieDetails()->movie().id(), u"v1");
        }
    }
}

// ---------------------------------------------------------------- season tabs

TEST(PlayerControllerDetails, OnlyAnotherExistingSeasonTabNotifies) {
    struct Case {
        int index;
        int expectedIndex;
        bool notifies;
    };
    // With three seasons the valid indexes are 0 to 2. Index 0 is already selected, -1 lies below
    // the range and 3 is one past its end, so all three are ignored silently.
    const Case cases[] = {{0, 0, false}, {-1, 0, false}, {3, 0, false}, {2, 2, true}, {1, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeXtreamCredentials = credentials();
        const SeriesItemPtr show = series("x1", true);
        rig.xtream->seriesDetails.push(providerSeriesDetails(show, 3));
        runTask(controller.selectSeries(show));
        const int before = rig.notifications();
        controller.selectSeasonIndex(c.index);
        EXPECT_EQ(controller.selectedSeasonIndex(), c.expectedIndex);
        EXPECT_EQ(rig.notifications(), before + (c.notifies ? 1 : 0));
    }

    // Without an open series there are no tabs, so even a small index is ignored and nothing is
    // notified.
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.selectSeasonIndex(1);
    EXPECT_EQ(controller.selectedSeasonIndex(), 0);
    EXPECT_EQ(rig.notifications(), 0);
}

// ---------------------------------------------------------------- cast photos

QCoro::Task<> setCastPhotos(PlayerControllerPeer &controller, bool on) {
    // Copies the current preferences with one field changed, so the others keep their values.
    // Going through the update method matters because that is where lookups are started and ended.
    // The controller is held by reference and must outlive the task.
    co_await controller.updatePlaybackPreferences(controller.playbackPreferences().copyWith(
        PlaybackPreferences::Changes{.experimentalImdbCastPhotosEnabled = on}));
}

TEST(PlayerControllerDetails, ACastPhotoComesFromTheProviderOrFromTheLookupWhenTurnedOn) {
    struct Case {
        const char *name;
        std::optional<QString> ownPhoto;
        bool photosOn;
        std::optional<QString> expected;
    };
    // An own photo is trimmed first and wins if anything remains; a blank one counts as absent.
    // Only then is the lookup considered, and only with the preference on.
    const Case cases[] = {
        {"own photo, trimmed", "  https://img.test/ann.jpg ", false, "https://img.test/ann.jpg"},
        {"own photo wins over the lookup", "https://img.test/ann.jpg", true, "https://img.test/ann.jpg"},
        {"blank own photo, lookup off", "   ", false, std::nullopt},
        {"blank own photo, lookup on", "   ", true, "https://lookup.test/ann.jpg"},
        {"no own photo, lookup on", std::nullopt, true, "https://lookup.test/ann.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.castPhotos->photos["Ann"] = "https://lookup.test/ann.jpg";
        PlayerControllerPeer &controller = rig.build();
        // The lookup has found Ann before; only the preference decides whether it is asked.
        runTask(rig.castPhotos->enrichDisplayedCast(cast({"Ann"}), nullptr, nullptr));
        runTask(setCastPhotos(controller, c.photosOn));
        const CastMember ann(CastMember::Fields{.name = "Ann", .photoUrl = c.ownPhoto});
        EXPECT_EQ(controller.resolveCastMemberPhotoUrl(ann), c.expected);
    }
}

TEST(PlayerControllerDetails, EachPhotoFoundNotifiesWhileItsLookupIsCurrent) {
    ControllerRig rig;
    rig.castPhotos->photos = {{"Ann", "https://lookup.test/a.jpg"}, {"Bob", "https://lookup.test/b.jpg"}};
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeXtreamCredentials = credentials();
    // The preference has to be on before the movie is opened, since the lookup starts when the
    // fetched cast arrives.
    runTask(setCastPhotos(controller, true));
    const VodItemPtr film = movie("v1", true);
    rig.xtream->vodDetails.push(providerMovieDetails(film, {"Ann", "Bob", "Cy"}));
    rig.castPhotos->script.hold("enrichDisplayedCast");
    // Opening finishes although the lookup is still held, which shows that the page does not wait
    // for photos.
    runTask(controller.openMovieDetails(film));
    EXPECT_EQ(rig.castPhotos->script.calls(), QStringList{"enrichDisplayedCast(3 members)"});

    int before = rig.notifications();
    rig.castPhotos->script.release("enrichDisplayedCast");
    // Three members are looked up but only Ann and Bob have photos. Each photo found notifies once
    // and Cy adds nothing, hence two.
    EXPECT_EQ(rig.notifications(), before + 2);
    EXPECT_EQ(controller.resolveCastMemberPhotoUrl(controller.selectedMovieDetails()->castMembers()[1]),
              u"https://lookup.test/b.jpg");

    // Closing the page ends the lookup: a late callback changes nothing.
    const std::function<void()> late = rig.castPhotos->lastOnPhotoFound;
    controller.closeSelectedMovie();
    before = rig.notifications();
    late();
    EXPECT_EQ(rig.notifications(), before);

    // With the preference off nothing is looked up.
    runTask(setCastPhotos(controller, false));
    // A movie not opened before is used, so its cast really is fetched and would reach the lookup
    // if the preference were ignored.
    rig.xtream->vodDetails.push(providerMovieDetails(movie("v2", true), {"Ann"}));
    runTask(controller.openMovieDetails(movie("v2", true)));
    EXPECT_EQ(rig.castPhotos->script.count("enrichDisplayedCast"), 1);
}

TEST(PlayerControllerDetails, TurningCastPhotosOnEnrichesTheDetailsInView) {
    struct Case {
        const char *name;
        ContentSection section;
        bool movieOpen;
        bool seriesOpen;
        QStringList expected;
    };
    // The cast sizes identify the target: two members for the movie, three for the series. With
    // both open, the movie is chosen only in the movies section; with one open, that one is used
    // whatever the section.
    const Case cases[] = {
        {"both open, movies section: the movie",
         ContentSection::movies,
         true,
         true,
         {"enrichDisplayedCast(2 members)"}},
        {"both open, series section: the series",
         ContentSection::series,
         true,
         true,
         {"enrichDisplayedCast(3 members)"}},
        {"both open, live section: the series", ContentSection::liveTv, true, true, {"enrichDisplayedCast(3 members)"}},
        {"only the movie, series section", ContentSection::series, true, false, {"enrichDisplayedCast(2 members)"}},
        {"only the series, movies section", ContentSection::movies, false, true, {"enrichDisplayedCast(3 members)"}},
        {"nothing open", ContentSection::movies, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_selectedSection = c.section;
        // The details are placed directly in the controller, bypassing the opening methods, so the
        // only lookup recorded is the one started by turning the preference on.
        if (c.movieOpen) controller.m_selectedMovieDetails = providerMovieDetails(movie("v1", true), {"Ann", "Bob"});
        if (c.seriesOpen)
            controller.m_selectedSeriesDetails = providerSeriesDetails(series("x1", true), 1, {"Ann", "Bob", "Cy"});
        runTask(setCastPhotos(controller, true));
        EXPECT_EQ(rig.castPhotos->script.calls(), c.expected);

        // Turning them off again ends the lookup.
        const std::shared_ptr<OperationToken> running = controller.m_castPhotoTracker.current();
        runTask(setCastPhotos(controller, false));
        if (running) {
            EXPECT_TRUE(running->isCanceled());
        }
        // Asks for a lookup directly while the preference is off. The recorded calls must stay the
        // same, so the preference is checked here as well and not only when it changes.
        controller._triggerCastPhotoEnrichmentForActiveDetails();
        EXPECT_EQ(rig.castPhotos->script.calls(), c.expected);
    }
}

} // namespace
} // namespace nimbral
