/*
 * Covers the lists of partly watched films and episodes, and what the controller plays when one is
 * picked again. The lists, the progress lookups and the commits share the working map
 * m_continueWatchingByKey, which several tests fill directly. The playlist document decides which
 * entries are shown and, for a replay, whether the item comes from the catalogue or is rebuilt
 * from the entry. Replay tests read the opened address from the rig's engine. To read the address
 * kept for later, they report a playback position, force a commit and look in the map, in that
 * order.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::episodeEntry;
using testing::movieEntry;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::showPlayback;
using testing::watchedAt;
using testing::XtreamAccount;

// Writes to the working map without going through a commit, so a test can choose position and
// watched time freely. An entry with the same content key is replaced.
void put(PlayerControllerPeer &controller, const ContinueWatchingEntry &entry) {
    controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
}

// Keeps the order of the list, so comparing the keys checks the sorting as well as the selection.
QStringList keysOf(const ContinueWatchingList &entries) {
    QStringList keys;
    for (const ContinueWatchingEntry &entry : entries)
        keys.append(entry.contentKey());
    return keys;
}

TEST(PlayerControllerContinueWatching, TheListsShowNewestFirstOnlyWhatTheCatalogueStillHas) {
    struct Case {
        const char *name;
        std::function<PlaylistDocumentPtr()> document;
        QStringList entries;
        QStringList episodes;
    };
    // The watched times are 4, 3, 2, 1 and 0 for the five keys in the first row. The second
    // catalogue lacks m2 and s9, so their entries drop out, while e8 stays because it names no
    // series to look for. A document with channels alone filters nothing, just like having no
    // document.
    const Case cases[] = {
        {"no catalogue",
         [] { return PlaylistDocumentPtr(); },
         {"episode:s9:e5", "movie:m2", "episode:s1:e1", "movie:m1", "episode::e8"},
         {"episode:s9:e5", "episode:s1:e1", "episode::e8"}},
        {"catalogue with m1 and s1",
         [] {
             return DocumentBuilder()
                 .movie(QStringLiteral("m1"), QStringLiteral("Drama"))
                 .series(QStringLiteral("s1"), QStringLiteral("Comedy"))
                 .build();
         },
         {"episode:s1:e1", "movie:m1", "episode::e8"},
         {"episode:s1:e1", "episode::e8"}},
        {"catalogue of channels only",
         [] { return DocumentBuilder().channel(QStringLiteral("c1"), QStringLiteral("News")).build(); },
         {"episode:s9:e5", "movie:m2", "episode:s1:e1", "movie:m1", "episode::e8"},
         {"episode:s9:e5", "episode:s1:e1", "episode::e8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        EXPECT_TRUE(controller.continueWatchingEntries()->empty());
        // The entries go in out of time order, so a list in insertion order would fail the
        // comparison.
        put(controller, movieEntry(QStringLiteral("m1"), 60, watchedAt(1)));
        put(controller, movieEntry(QStringLiteral("m2"), 60, watchedAt(3)));
        put(controller, episodeEntry(QStringLiteral("s1"), QStringLiteral("e1"), 60, watchedAt(2)));
        put(controller, episodeEntry(QStringLiteral("s9"), QStringLiteral("e5"), 60, watchedAt(4)));
        // Without a series id the middle part of the key is empty, giving episode::e8.
        put(controller, episodeEntry(std::nullopt, QStringLiteral("e8"), 60, watchedAt(0)));
        controller.m_playlist = c.document();

        EXPECT_EQ(keysOf(*controller.continueWatchingEntries()), c.entries);
        EXPECT_EQ(keysOf(*controller.continueWatchingEpisodes()), c.episodes);
        // Hidden, not deleted.
        EXPECT_TRUE(controller.getMovieProgress(QStringLiteral("m2")).has_value());
        EXPECT_TRUE(controller.getEpisodeProgress(QStringLiteral("s9"), QStringLiteral("e5")).has_value());
        // Series and episode must match together: e1 is stored under s1, so asking for it under s9
        // finds nothing.
        EXPECT_FALSE(controller.getEpisodeProgress(QStringLiteral("s9"), QStringLiteral("e1")).has_value());
    }
}

TEST(PlayerControllerContinueWatching, TheListIsOneObjectPerRevisionAndDocument) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    testing::rememberSources(controller, QStringLiteral("src_a"), {QStringLiteral("src_a")});
    put(controller, movieEntry(QStringLiteral("m1"), 60, watchedAt(1)));
    controller.m_playlist = DocumentBuilder().movie(QStringLiteral("m1"), QStringLiteral("Drama")).build();

    // The comparisons below are between pointers, not contents: repeated calls must return the
    // same list object while nothing has changed.
    const ContinueWatchingListPtr first = controller.continueWatchingEntries();
    const ContinueWatchingListPtr firstEpisodes = controller.continueWatchingEpisodes();
    EXPECT_EQ(controller.continueWatchingEntries(), first);
    EXPECT_EQ(controller.continueWatchingEpisodes(), firstEpisodes);

    // The same catalogue in a new document object.
    controller.m_playlist = DocumentBuilder().movie(QStringLiteral("m1"), QStringLiteral("Drama")).build();
    // The catalogue has equal contents, yet a new list is built, so the reuse depends on the
    // document object and not on what it holds.
    const ContinueWatchingListPtr second = controller.continueWatchingEntries();
    EXPECT_NE(second, first);
    EXPECT_EQ(controller.continueWatchingEntries(), second);

    // A commit changes the working map and the revision.
    const int revision = controller.continueWatchingRevision();
    // A commit records the active item, so the film has to be selected and given a playback
    // position first.
    runTask(controller.selectMovie(testing::vodMovie(QStringLiteral("m1"))));
    showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::paused, 300, 6000);
    // The first argument forces the commit, so it does not depend on how far playback has moved
    // since the last one.
    runTask(controller._commitActiveVodProgress(true, false, false));
    EXPECT_GT(controller.continueWatchingRevision(), revision);
    const ContinueWatchingListPtr third = controller.continueWatchingEntries();
    EXPECT_NE(third, second);
    // The entry began at 60 seconds; 300 shows that the new list was read from the map after the
    // commit.
    EXPECT_EQ(third->front().positionSeconds(), 300);
}

TEST(PlayerControllerContinueWatching, TheLatestEpisodeOfASeriesComesFromTheWholeWorkingMap) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    EXPECT_FALSE(controller.getLatestEpisodeProgressForSeries(QStringLiteral("s1")).has_value());
    put(controller, episodeEntry(QStringLiteral("s1"), QStringLiteral("e1"), 60, watchedAt(5)));
    put(controller, episodeEntry(QStringLiteral("s1"), QStringLiteral("e2"), 60, watchedAt(9)));
    // Has the same time as e2, to fix which of two equally recent episodes wins.
    put(controller, episodeEntry(QStringLiteral("s1"), QStringLiteral("e3"), 60, watchedAt(9)));
    put(controller, episodeEntry(QStringLiteral("s2"), QStringLiteral("e4"), 60, watchedAt(1)));
    // This is the most recent episode in the map, but it has no series id, so it must not be
    // returned for s1 or for an empty series id.
    put(controller, episodeEntry(std::nullopt, QStringLiteral("e5"), 60, watchedAt(20)));
    // The newest entry of all, but a film: asking for a series called m1 must not find it.
    put(controller, movieEntry(QStringLiteral("m1"), 60, watchedAt(30)));
    // A catalogue without s2 does not hide its latest episode here.
    controller.m_playlist = DocumentBuilder().series(QStringLiteral("s1"), QStringLiteral("Comedy")).build();

    struct Case {
        QString series;
        std::optional<QString> episode;
    };
    const Case cases[] = {
        {QStringLiteral("s1"), QStringLiteral("e2")}, // e3 has the same time and comes later
        {QStringLiteral("s2"), QStringLiteral("e4")},
        {QString(), std::nullopt},
        {QStringLiteral("m1"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.series.toStdString());
        const std::optional<ContinueWatchingEntry> latest = controller.getLatestEpisodeProgressForSeries(c.series);
        // Turns a missing entry into an empty optional, so found and not found go through the same
        // comparison.
        EXPECT_EQ(latest ? std::optional<QString>(latest->itemId()) : std::nullopt, c.episode);
    }

    // With e2 gone, e3 at time 9 beats e1 at time 5. The lookup follows the map as it is now and
    // keeps no earlier answer.
    runTask(controller.removeContinueWatching(QStringLiteral("episode:s1:e2")));
    EXPECT_EQ(controller.getLatestEpisodeProgressForSeries(QStringLiteral("s1"))->itemId(), QStringLiteral("e3"));
}

TEST(PlayerControllerContinueWatching, RemovingThePlayingItemsEntryBringsItBackAtTheNextCommit) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    testing::rememberSources(controller, QStringLiteral("src_a"), {QStringLiteral("src_a")});
    runTask(controller.selectMovie(testing::vodMovie(QStringLiteral("m1"))));
    showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::paused, 300, 6000);
    runTask(controller._commitActiveVodProgress(true, false, false));
    ASSERT_EQ(rig.vault->script.count(QStringLiteral("saveUserActivity")), 1);

    int notifications = rig.notifications();
    // An unknown key changes nothing, so it causes neither a notification nor a write to the
    // vault.
    runTask(controller.removeContinueWatching(QStringLiteral("movie:x")));
    EXPECT_EQ(rig.notifications(), notifications);
    EXPECT_EQ(rig.vault->script.count(QStringLiteral("saveUserActivity")), 1);

    runTask(controller.removeContinueWatching(QStringLiteral("movie:m1")));
    // A real removal notifies once and is written at once, without waiting for the next commit.
    EXPECT_EQ(rig.notifications(), notifications + 1);
    EXPECT_FALSE(controller.getMovieProgress(QStringLiteral("m1")).has_value());
    EXPECT_EQ(rig.vault->script.count(QStringLiteral("saveUserActivity")), 2);

    // Two seconds on: an unforced commit would wait for five, but the removal started the counting over.
    showPlayback(controller, QStringLiteral("movie_m1"), PlaybackStatus::playing, 302, 6000);
    runTask(controller._commitActiveVodProgress(false, false, false));
    ASSERT_TRUE(controller.getMovieProgress(QStringLiteral("m1")).has_value());
    EXPECT_EQ(controller.getMovieProgress(QStringLiteral("m1"))->positionSeconds(), 302);
    // The third write is the commit that brings the entry back: removing it does not stop the
    // recording of an item that is still active.
    EXPECT_EQ(rig.vault->script.count(QStringLiteral("saveUserActivity")), 3);
}

// One replay without a catalogue. An empty opened address does not mean that nothing happens: the
// engine still gets one request, with an empty stream address.
struct ReplayCase {
    const char *name;
    ContinueWatchingEntry entry;
    XtreamAccount account;
    // True marks the default session source as one whose stream details were stripped. No address
    // is rebuilt then, even with an active account.
    bool stripped;
    QString opened;      // the address the engine gets
    QString storedAfter; // the address the next resume point stores
    // An entry without a series id is played under the rebuilt series' key, which holds no resume point.
    bool keyChanges = false;
};

// The expected address ends in 42, so the rebuild drops the xtream_vod_ prefix from the item id.
// The 754 seconds are the resume point checked later.
ContinueWatchingEntry providerMovieEntry() {
    ContinueWatchingEntry::Fields fields = movieEntry(QStringLiteral("xtream_vod_42"), 754, watchedAt(1)).fields();
    fields.category = QString();
    return ContinueWatchingEntry(fields);
}

ContinueWatchingEntry providerEpisodeEntry(std::optional<QString> seriesId) {
    ContinueWatchingEntry::Fields fields =
        episodeEntry(std::move(seriesId), QStringLiteral("e7"), 754, watchedAt(1)).fields();
    // The blanks are deliberate: the expected file name is e7.mkv, so the extension has to be
    // trimmed before use.
    fields.containerExtension = QStringLiteral(" mkv ");
    fields.seriesName = QStringLiteral("The Show");
    fields.seasonNumber = 2;
    fields.episodeNumber = 3;
    return ContinueWatchingEntry(fields);
}

TEST(PlayerControllerContinueWatching, ReplayWithoutTheCatalogueRebuildsProviderAddressesFromTheAccount) {
    // User and password are percent-encoded: a blank becomes %20 and @ becomes %40. Films and
    // episodes use different path parts, and the episode id e7 is used whole, as it has no
    // provider prefix.
    const QString movieAddress = QStringLiteral("http://h:8080/movie/a%20b/p%40ss/42.mp4");
    const QString episodeAddress = QStringLiteral("http://h:8080/series/a%20b/p%40ss/e7.mkv");
    const QString ownAddress = QStringLiteral("http://cdn.example/film.mp4");
    // A rebuilt address contains the account's user name and password, and the stored address
    // expected for those items is empty; it can be rebuilt at the next replay. A playlist film's
    // own address is opened and stored unchanged, even though an account is active.
    const ReplayCase cases[] = {
        {"provider movie, active account", providerMovieEntry(), XtreamAccount::active, false, movieAddress, QString()},
        {"provider movie, pending account", providerMovieEntry(), XtreamAccount::pending, false, movieAddress,
         QString()},
        {"provider movie, no account", providerMovieEntry(), XtreamAccount::none, false, QString(), QString()},
        {"provider movie of a source whose addresses are lost", providerMovieEntry(), XtreamAccount::active, true,
         QString(), QString()},
        {"provider episode without series id", providerEpisodeEntry(std::nullopt), XtreamAccount::active, false,
         episodeAddress, QString(), true},
        {"provider episode", providerEpisodeEntry(QStringLiteral("xtream_series_9")), XtreamAccount::active, false,
         episodeAddress, QString()},
        {"playlist movie with its own address", movieEntry(QStringLiteral("m1"), 754, watchedAt(1), ownAddress),
         XtreamAccount::active, false, ownAddress, ownAddress},
    };
    for (const ReplayCase &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The server address has outer blanks and a trailing slash. Both must go, or the rebuilt
        // address would contain blanks or a double slash.
        const XtreamCredentials account{QStringLiteral(" http://h:8080/ "), QStringLiteral("a b"),
                                        QStringLiteral("p@ss")};
        testing::arrangeXtreamAccount(controller, c.account, account);
        if (c.stripped) controller.sourcesWithStrippedStreamDetails.insert(PlayerController::defaultSessionSourceId());
        put(controller, c.entry);

        runTask(controller.resumeContinueWatching(c.entry));

        ASSERT_EQ(rig.engine.openRequests.size(), 1u);
        const PlaybackRequest &request = rig.engine.openRequests.back();
        EXPECT_EQ(request.channel()->streamUrl(), c.opened);
        const QString key = controller.activeVodContext()->contentKey();
        // The entry without a series id is stored as episode::e7, but the rebuilt series is called
        // series_e7, which gives the active item another key.
        EXPECT_EQ(key, c.keyChanges ? QStringLiteral("episode:series_e7:e7") : c.entry.contentKey());
        // The start position is looked up under the active key: 754 seconds if the key is
        // unchanged, none if it is the new one.
        EXPECT_EQ(request.initialPosition(),
                  c.keyChanges ? std::nullopt : std::optional<std::chrono::microseconds>(754s));

        showPlayback(controller, request.channel()->id(), PlaybackStatus::paused, 800, 6000);
        runTask(controller._commitActiveVodProgress(true, false, false));
        // The commit writes under the active item's key, so the lookup uses that key and not the
        // entry's.
        EXPECT_EQ(controller.m_continueWatchingByKey.find(key)->streamUrl(), c.storedAfter);
    }
}

TEST(PlayerControllerContinueWatching, ARebuiltSeriesTakesItsIdNameAndCategoryFromTheEntry) {
    struct Case {
        const char *name;
        ContinueWatchingEntry entry;
        QString id;
        QString providerId;
        QString seriesName;
        QString category;
    };
    // This entry is given no series name, so the rebuilt series has to take its name from
    // elsewhere in the entry.
    ContinueWatchingEntry::Fields bare =
        episodeEntry(QStringLiteral("42"), QStringLiteral("e1"), 60, watchedAt(1)).fields();
    bare.category = QStringLiteral("Anime");
    // The provider id comes from the series id: xtream_series_9 gives 9, a plain 42 stays 42, and
    // the made-up series_e7 gives an empty one. The last row also shows the entry's own category,
    // Anime, being carried over.
    const Case cases[] = {
        {"no series id", providerEpisodeEntry(std::nullopt), QStringLiteral("series_e7"), QString(),
         QStringLiteral("The Show"), QStringLiteral("Series")},
        {"provider series id", providerEpisodeEntry(QStringLiteral("xtream_series_9")),
         QStringLiteral("xtream_series_9"), QStringLiteral("9"), QStringLiteral("The Show"), QStringLiteral("Series")},
        {"no series name", ContinueWatchingEntry(bare), QStringLiteral("42"), QStringLiteral("42"),
         QStringLiteral("Episode e1"), QStringLiteral("Anime")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.playFromBeginningContinueWatching(c.entry));
        const SeriesItem &series = *controller.activeVodContext()->series;
        EXPECT_EQ(series.id(), c.id);
        EXPECT_EQ(series.seriesId(), c.providerId);
        EXPECT_EQ(series.name(), c.seriesName);
        EXPECT_EQ(series.category(), c.category);
        const SeriesEpisode &episode = *controller.activeVodContext()->episode;
        EXPECT_EQ(episode.id(), c.entry.itemId());
        EXPECT_EQ(episode.seasonNumber(), c.entry.seasonNumber());
        EXPECT_EQ(episode.episodeNumber(), c.entry.episodeNumber());
        // The entries hold 754 or 60 seconds, but playing from the beginning passes no start
        // position.
        EXPECT_EQ(rig.engine.openRequests.back().initialPosition(), std::nullopt);
    }
}

TEST(PlayerControllerContinueWatching, ReplayPrefersTheCataloguesItemsAndTheCachedEpisodes) {
    // Has an episode e1 whose address differs from the cached one below, so the opened address
    // tells which of the two was used.
    const SeriesItemPtr playlistSeries =
        testing::showSeries(QStringLiteral("s1"), {testing::seriesEpisode(QStringLiteral("e1"), 1, 1)});
    SeriesEpisode::Fields cachedFields;
    cachedFields.id = QStringLiteral("e1");
    cachedFields.title = QStringLiteral("Episode e1");
    cachedFields.streamUrl = QStringLiteral("http://cache.example/e1.mkv");
    const SeriesEpisode cachedEpisode(std::move(cachedFields));
    struct Case {
        const char *name;
        ContinueWatchingEntry entry;
        // Prepares the catalogue or the details cache, and runs after the account is set and
        // before the replay.
        std::function<void(PlayerControllerPeer &)> arrange;
        QString opened;
        QString storedAfter;
    };
    // The rows follow the order of preference. Cached details win over the episode in the
    // playlist, and if the catalogue has no such series, the series is rebuilt from the entry.
    const Case cases[] = {
        {"the catalogue's movie", movieEntry(QStringLiteral("m1"), 60, watchedAt(1)),
         [](PlayerControllerPeer &c) {
             c.m_playlist = DocumentBuilder().movie(QStringLiteral("m1"), QStringLiteral("Drama")).build();
         },
         QStringLiteral("http://127.0.0.1:9/movie/m1.mp4"), QStringLiteral("http://127.0.0.1:9/movie/m1.mp4")},
        {"the catalogue series' playlist episode",
         episodeEntry(QStringLiteral("s1"), QStringLiteral("e1"), 60, watchedAt(1)),
         [playlistSeries](PlayerControllerPeer &c) {
             c.m_playlist = DocumentBuilder().seriesItem(playlistSeries).build();
         },
         QStringLiteral("http://127.0.0.1:9/series/e1.mkv"), QStringLiteral("http://127.0.0.1:9/series/e1.mkv")},
        {"the cached details' episode first",
         episodeEntry(QStringLiteral("s1"), QStringLiteral("e1"), 60, watchedAt(1)),
         [playlistSeries, cachedEpisode](PlayerControllerPeer &c) {
             c.m_playlist = DocumentBuilder().seriesItem(playlistSeries).build();
             // The cache is keyed by series id; season 1 holds the one episode with the other
             // address.
             c.m_seriesDetailsCache.insertOrAssign(QStringLiteral("s1"),
                                                   testing::detailsWithSeasons(playlistSeries, {{1, {cachedEpisode}}}));
         },
         QStringLiteral("http://cache.example/e1.mkv"), QStringLiteral("http://cache.example/e1.mkv")},
        {"a provider catalogue marks a rebuilt series as the provider's",
         [] {
             ContinueWatchingEntry::Fields fields =
                 episodeEntry(QStringLiteral("s5"), QStringLiteral("e1"), 60, watchedAt(1)).fields();
             // The entry brings its own address, which is opened as it stands.
             fields.streamUrl = QStringLiteral("http://h/series/u/p/e1.mkv");
             return ContinueWatchingEntry(fields);
         }(),
         [](PlayerControllerPeer &c) {
             // The document does not contain s5, and that id has no provider prefix. The source
             // type is what marks the rebuilt series as the provider's, so its address is not
             // stored again.
             c.m_playlist = DocumentBuilder().sourceType(PlaylistSourceType::xtreamCodes).build();
         },
         QStringLiteral("http://h/series/u/p/e1.mkv"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The account is the same in all rows, and the catalogue's addresses are still stored. An
        // active account alone does not make an item the provider's.
        controller.m_activeXtreamCredentials =
            XtreamCredentials{QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p")};
        c.arrange(controller);
        runTask(controller.resumeContinueWatching(c.entry));
        // Waits for work that the replay may have started without awaiting it, so it cannot change
        // the state during the checks.
        ASSERT_TRUE(testing::settleDetachedWork());
        ASSERT_EQ(rig.engine.openRequests.size(), 1u);
        EXPECT_EQ(rig.engine.openRequests.back().channel()->streamUrl(), c.opened);
        showPlayback(controller, rig.engine.openRequests.back().channel()->id(), PlaybackStatus::paused, 300, 6000);
        runTask(controller._commitActiveVodProgress(true, false, false));
        // The entry was passed to the replay but not put into the map, so it is found here because
        // the commit wrote it. Its key is unchanged, since each entry here names its film or
        // series.
        EXPECT_EQ(controller.m_continueWatchingByKey.find(c.entry.contentKey())->streamUrl(), c.storedAfter);
    }
}

} // namespace
} // namespace nimbral
