#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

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

QStringList idsOf(const ChannelList &channels) {
    QStringList ids;
    for (const ChannelPtr &channel : channels)
        ids.append(channel->id());
    return ids;
}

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
        if (!c.documentChannels.isEmpty()) controller.m_playlist = documentWithChannels(c.documentChannels);
        controller.m_recentChannelIds = c.recentIds;
        EXPECT_EQ(idsOf(controller.recentChannels()), c.expected);
    }
}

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
    fields.continueWatching.insertOrAssign(entry.contentKey, ContinueWatchingEntry(entry));
    fields.manualEpgMappings.insertOrAssign("ch1", "guide.one");
    fields.lockedCategoryKeys = {"liveTv:Adults"};
    return SourceUserActivity(std::move(fields));
}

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
    json::Json expected = applied.toJson();
    expected["sourceId"] = "src_b";
    EXPECT_EQ(taken.toJson(), expected);
}

TEST(PlayerControllerUserActivity, ASnapshotIsACopyThatLaterChangesDoNotReach) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller._applyUserActivitySnapshot(sampleActivity("src_a"));
    const SourceUserActivity before = controller._snapshotCurrentUserActivity("src_a");
    const IdSet favoritesBefore = controller.favoriteChannelIds();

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
    EXPECT_EQ(controller.userActivityRevision(), 2);
}

} // namespace
} // namespace nimbral
