/*
 * Checks how the player controller keeps a source's user activity: favourites, recent channels,
 * continue watching, guide mappings and locked categories. The tests change that state by applying
 * a snapshot, toggling an item, recording a channel or setting a member directly, then read it
 * back through the getters. Around those calls they watch the side effects: the activity revision,
 * the notification count and what reaches the preference store. Favourite writes finish in
 * detached tasks, so a test must wait for those to end before it counts writes.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/async/run_detached.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::idsOf;
using testing::PlayerControllerPeer;

// Makes one channel per id and keeps the given order, so a test can tell document order from
// recent order. An empty id list still gives a document, one whose channel list is empty rather
// than null.
PlaylistDocumentPtr documentWithChannels(const QStringList &ids) {
    auto channels = std::make_shared<ChannelList>();
    for (const QString &id : ids) {
        Channel::Fields fields;
        fields.id = id;
        fields.name = "Channel " + id;
        fields.streamUrl = "http://127.0.0.1:9/" + id;
        fields.group = "News";
        channels->push_back(std::make_shared<const Channel>(std::move(fields)));
    }
    PlaylistDocument::Fields fields;
    fields.channels = std::move(channels);
    return std::make_shared<const PlaylistDocument>(std::move(fields));
}

// The order must come from the recent ids and the document only filters them. With channels a, b
// and recent ids gone, b, also_gone, a, the result is b, a. The recent ids are set directly, so
// the recording rules play no part here.
TEST(PlayerControllerUserActivity, RecentChannelsAreTheDocumentsChannelsInRecentOrder) {
    struct Case {
        const char *name;
        QStringList documentChannels; // empty: no document
        QStringList recentIds;
        QStringList expected;
    };
    const Case cases[] = {
        {"no document", {}, {"a", "b"}, {}},
        {"no recent ids", {"a", "b"}, {}, {}},
        {"most recent first", {"a", "b", "c"}, {"c", "a"}, {"c", "a"}},
        {"ids the document lacks are skipped", {"a", "b"}, {"gone", "b", "also_gone", "a"}, {"b", "a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // With no channels listed the playlist stays unset, so that case covers a controller that
        // has no document at all.
        if (!c.documentChannels.isEmpty()) controller.m_playlist = documentWithChannels(c.documentChannels);
        controller.m_recentChannelIds = c.recentIds;
        EXPECT_EQ(idsOf(controller.recentChannels()), c.expected);
    }
}

// Fills each of these collections with its own values, so one that is dropped or swapped with
// another shows up when the JSON is compared. ch9 is recent but not a favourite for the same
// reason.
SourceUserActivity sampleActivity(const QString &sourceId) {
    SourceUserActivity::Fields fields;
    fields.sourceId = sourceId;
    fields.favoriteChannelIds = {"ch1", "ch2"};
    fields.favoriteMovieIds = {"m1"};
    fields.favoriteSeriesIds = {"s1"};
    fields.recentChannelIds = {"ch2", "ch9"};
    ContinueWatchingEntry::Fields entry;
    entry.contentKey = ContinueWatchingEntry::movieKey(u"m1");
    entry.itemId = "m1";
    entry.positionSeconds = 120;
    entry.durationSeconds = 3600;
    // The entry is copied, not moved, because the same call reads its contentKey as the map key.
    fields.continueWatching.insertOrAssign(entry.contentKey, ContinueWatchingEntry(entry));
    fields.manualEpgMappings.insertOrAssign("ch1", "guide.one");
    fields.lockedCategoryKeys = {"liveTv:Adults"};
    return SourceUserActivity(std::move(fields));
}

// Applying is a plain load of state: it raises the revision and drops the continue-watching cache,
// but it neither notifies nor saves. A caller that wants listeners to hear about it has to notify
// by itself.
TEST(PlayerControllerUserActivity, ApplyingThenSnapshottingGivesTheSameActivityUnderTheNewId) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const SourceUserActivity applied = sampleActivity("src_a");
    controller._applyUserActivitySnapshot(applied);

    EXPECT_EQ(controller.userActivityRevision(), 1);
    EXPECT_EQ(controller.seams.calls(), QStringList{"_invalidateContinueWatchingCache"});
    EXPECT_EQ(rig.notifications(), 0);
    EXPECT_TRUE(rig.vault->script.calls().isEmpty()); // nothing persisted
    EXPECT_TRUE(rig.store->writes().isEmpty());

    const SourceUserActivity taken = controller._snapshotCurrentUserActivity("src_b");
    EXPECT_EQ(taken.sourceId(), u"src_b");
    // Only the source id may differ. The snapshot takes it from its argument, so activity applied
    // as src_a comes back as src_b with the rest equal.
    json::Json expected = applied.toJson();
    expected["sourceId"] = "src_b";
    EXPECT_EQ(taken.toJson(), expected);
}

// Changes the live collections both in place and by replacing them, because a snapshot that shared
// data with the controller could survive one and not the other.
TEST(PlayerControllerUserActivity, ASnapshotIsACopyThatLaterChangesDoNotReach) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller._applyUserActivitySnapshot(sampleActivity("src_a"));
    const SourceUserActivity before = controller._snapshotCurrentUserActivity("src_a");
    const IdSet favoritesBefore = controller.favoriteChannelIds();

    // These three edits go straight to the members, so they do not raise the revision.
    controller.m_recentChannelIds.prepend("ch7");
    controller.m_lockedCategoryKeys.insert("movies:Horror");
    controller.m_manualEpgMappings.insertOrAssign("ch2", "guide.two");
    controller._applyUserActivitySnapshot(SourceUserActivity::empty("src_c"));

    EXPECT_EQ(before.recentChannelIds(), QStringList({"ch2", "ch9"}));
    EXPECT_EQ(before.lockedCategoryKeys().keys(), std::vector<QString>{"liveTv:Adults"});
    EXPECT_EQ(before.manualEpgMappings().size(), 1u);
    EXPECT_EQ(favoritesBefore.keys(), (std::vector<QString>{"ch1", "ch2"}));
    // Applying replaced every working collection, the locks and mappings included.
    EXPECT_EQ(controller._snapshotCurrentUserActivity("src_c").toJson(), SourceUserActivity::empty("src_c").toJson());
    // Two applies give revision 2; the direct edits in between add nothing.
    EXPECT_EQ(controller.userActivityRevision(), 2);
}

// ---------------------------------------------------------------- favourites

int64_t favoritesCount(const PlaylistCategoryList &categories) {
    for (const PlaylistCategoryPtr &category : categories) {
        if (category->id() == u"__favorites__") return category->itemCount();
    }
    // -1 keeps a missing favourites category apart from one that is present with no items, which
    // the toggle test below expects as 0.
    return -1;
}

TEST(PlayerControllerUserActivity, TogglingAFavouriteTwiceLeavesTheSetAsItWasButCountsAndWritesTwice) {
    // The three kinds of item have separate methods, so each case carries its own toggle, set
    // getter and category getter, and the loop can put them all through the same steps.
    struct Case {
        const char *name;
        std::function<void(PlayerController &, const PlaylistDocument &)> toggle;
        std::function<IdSet(const PlayerController &)> favorites;
        std::function<PlaylistCategoryListPtr(const PlayerController &)> categories;
    };
    // The lookups are dereferenced without a check, so the document built in the loop must hold an
    // item c2 of each kind.
    const Case cases[] = {
        {"channel", [](auto &c, auto &d) { c.toggleFavorite(**d.channelsById().find("c2")); },
         [](auto &c) { return c.favoriteChannelIds(); }, [](auto &c) { return c.liveCategories(); }},
        {"movie", [](auto &c, auto &d) { c.toggleFavoriteMovie(**d.moviesById().find("c2")); },
         [](auto &c) { return c.favoriteMovieIds(); }, [](auto &c) { return c.movieCategories(); }},
        {"series", [](auto &c, auto &d) { c.toggleFavoriteSeries(**d.seriesById().find("c2")); },
         [](auto &c) { return c.favoriteSeriesIds(); }, [](auto &c) { return c.seriesCategories(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The activity is stored under the default session's id so that the new controller starts
        // with it. Its one id, gone, is in no document here, which lets the test see that toggling
        // leaves unknown ids in place.
        SourceUserActivity::Fields stored;
        stored.sourceId = PlayerController::defaultSessionSourceId();
        stored.favoriteChannelIds = stored.favoriteMovieIds = stored.favoriteSeriesIds = {"gone"};
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.buildWithStartUpActivity(SourceUserActivity(std::move(stored)));
        const PlaylistDocumentPtr document =
            testing::DocumentBuilder().channel("c2", "News").movie("c2", "Drama").series("c2", "Drama").build();
        controller.applyPlaylistDocument(document, false);
        // Both baselines are read after start-up and after the document is applied, so only the
        // two toggles are measured.
        const int revision = controller.userActivityRevision();
        const int notifications = rig.notifications();
        const IdSet takenBefore = c.favorites(controller);

        c.toggle(controller, *document);
        // Ids of items the document lacks stay; only those it has are counted.
        EXPECT_EQ(c.favorites(controller).keys(), (std::vector<QString>{"gone", "c2"}));
        EXPECT_EQ(favoritesCount(*c.categories(controller)), 1);
        EXPECT_EQ(takenBefore.keys(), std::vector<QString>{"gone"});
        c.toggle(controller, *document);
        EXPECT_EQ(c.favorites(controller).keys(), std::vector<QString>{"gone"});
        EXPECT_EQ(favoritesCount(*c.categories(controller)), 0);

        EXPECT_EQ(controller.userActivityRevision(), revision + 2);
        EXPECT_EQ(rig.notifications(), notifications + 2);
        // The saves run detached from the toggles. Counting before they end could find fewer than
        // two writes, and a timeout ends the test here.
        ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
        // The second toggle restores the first set, yet both writes are expected: saves are
        // neither merged nor skipped because the net change is nothing.
        EXPECT_EQ(rig.store->writes().count(preference_keys::userActivityBySource), 2);
    }
}

// No document is applied, so toggling has to work from the item's id alone. Asking for s1 among
// the movies shows that the movie and series sets are kept apart.
TEST(PlayerControllerUserActivity, FavouriteMembershipFollowsTheToggles) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const VodItem movie(VodItem::Fields{.id = "m1"});
    const SeriesItem series(SeriesItem::Fields{.id = "s1"});
    controller.toggleFavoriteMovie(movie);
    controller.toggleFavoriteSeries(series);
    EXPECT_TRUE(controller.isFavoriteMovie("m1"));
    EXPECT_FALSE(controller.isFavoriteMovie("s1"));
    EXPECT_TRUE(controller.isFavoriteSeries("s1"));
    controller.toggleFavoriteMovie(movie);
    EXPECT_FALSE(controller.isFavoriteMovie("m1"));
}

// ---------------------------------------------------------------- recent channels

TEST(PlayerControllerUserActivity, RecordingARecentChannelPutsItFirstOnce) {
    // An empty optional means that no document is applied, which is a different case from a
    // document that has no channels.
    struct Case {
        const char *name;
        std::optional<PlaylistDocumentPtr> document;
        QStringList recent;
        const char *channel;
        QStringList expected;
    };
    const PlaylistDocumentPtr abc = documentWithChannels({"a", "b", "c"});
    // An unknown id is refused only when the document has channels to check against. So zz is
    // dropped with a, b, c loaded, but recorded with no document or with a document that holds
    // only a movie.
    const Case cases[] = {
        {"the first one", abc, {}, "b", {"b"}},
        {"already the most recent", abc, {"b", "a"}, "b", {"b", "a"}},
        {"moved to the front, not repeated", abc, {"a", "b", "c"}, "c", {"c", "a", "b"}},
        {"not in the document", abc, {"a"}, "zz", {"a"}},
        {"no document", std::nullopt, {"a"}, "zz", {"zz", "a"}},
        {"a document without channels", testing::DocumentBuilder().movie("m1", "Drama").build(), {}, "zz", {"zz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        if (c.document) controller.applyPlaylistDocument(*c.document, false);
        // Set after the document is applied and before the category list is read, so the
        // comparison below sees only what recording does.
        controller.m_recentChannelIds = c.recent;
        const PlaylistCategoryListPtr categoriesBefore = controller.liveCategories();
        const int notifications = rig.notifications();

        controller._recordRecentLiveChannel(Channel(Channel::Fields{.id = QString::fromUtf8(c.channel)}));
        EXPECT_EQ(controller.recentChannelIds(), c.expected);
        // A call that leaves the list as it was, such as b on b, a, must also skip the write and
        // the category rebuild.
        const bool recorded = c.expected != c.recent;
        EXPECT_EQ(rig.store->writes().contains(preference_keys::userActivityBySource), recorded);
        // This compares the list pointers, so a new list object counts as recomputed whatever it
        // contains.
        EXPECT_EQ(controller.liveCategories() != categoriesBefore, recorded); // recomputed
        EXPECT_EQ(rig.notifications(), notifications);                        // the caller notifies
    }
}

// Recording ch1 to ch31 goes one past the limit, so the oldest, ch1, falls off the end. That
// leaves ch31 at the front and ch2 at the back.
TEST(PlayerControllerUserActivity, TheRecentListKeepsThirtyChannels) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    for (int i = 1; i <= 31; ++i)
        controller._recordRecentLiveChannel(Channel(Channel::Fields{.id = QStringLiteral("ch%1").arg(i)}));
    // Stops the test on a wrong size, since front and back must not be called on an empty list.
    ASSERT_EQ(controller.recentChannelIds().size(), 30);
    EXPECT_EQ(controller.recentChannelIds().front(), u"ch31");
    EXPECT_EQ(controller.recentChannelIds().back(), u"ch2");
}

// The id list is not pruned when a document arrives; missing channels are filtered out when the
// list is read. Without b in the document the channels are c, a while the ids stay c, b, a, so b
// returns to its old place once a later document has it again.
TEST(PlayerControllerUserActivity, ARecentChannelDroppedByARefreshComesBackWithIt) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(documentWithChannels({"a", "b", "c"}), false);
    controller.m_recentChannelIds = {"c", "b", "a"};
    controller.applyPlaylistDocument(documentWithChannels({"a", "c"}), false);
    EXPECT_EQ(idsOf(controller.recentChannels()), QStringList({"c", "a"}));
    EXPECT_EQ(controller.recentChannelIds(), QStringList({"c", "b", "a"}));
    controller.applyPlaylistDocument(documentWithChannels({"a", "b", "c"}), false);
    EXPECT_EQ(idsOf(controller.recentChannels()), QStringList({"c", "b", "a"}));
}

} // namespace
} // namespace nimbral
