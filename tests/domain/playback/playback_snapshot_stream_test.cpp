/*
 * Pins down how snapshots reach listeners: publish calls them before it returns, and in the same
 * order for each, even when a listener publishes again or ends a subscription during delivery. The
 * tests record what arrives in local vectors or counters and compare after publishing. A listener
 * stays attached while its stream and its Subscription are alive and the Subscription has not been
 * reset.
 */
#include "domain/playback/playback_snapshot_stream.h"

#include <gtest/gtest.h>
#include <vector>

namespace nimbral {
namespace {

PlaybackSnapshot withStatus(PlaybackStatus status) {
    return PlaybackSnapshot().copyWith({.status = status});
}

// Reduces snapshots to their statuses, so that the order of arrival can be compared in one go.
std::vector<PlaybackStatus> statuses(const std::vector<PlaybackSnapshot> &seen) {
    std::vector<PlaybackStatus> result;
    for (const PlaybackSnapshot &snapshot : seen)
        result.push_back(snapshot.status());
    return result;
}

TEST(PlaybackSnapshotStreamTest, DeliversEverySnapshotSynchronouslyToEveryListener) {
    PlaybackSnapshotStream stream;
    std::vector<PlaybackSnapshot> first;
    std::vector<PlaybackSnapshot> second;
    auto a = stream.subscribe([&](const PlaybackSnapshot &s) { first.push_back(s); });
    auto b = stream.subscribe([&](const PlaybackSnapshot &s) { second.push_back(s); });

    stream.publish(withStatus(PlaybackStatus::opening));
    ASSERT_EQ(first.size(), 1u); // already delivered when publish returns
    stream.publish(withStatus(PlaybackStatus::playing));

    const std::vector<PlaybackStatus> expected{PlaybackStatus::opening, PlaybackStatus::playing};
    EXPECT_EQ(statuses(first), expected);
    EXPECT_EQ(statuses(second), expected);
}

// A listener that reacts by making the engine publish again must not let a later listener see the new
// state before the one it is still being handed.
TEST(PlaybackSnapshotStreamTest, ASnapshotPublishedByAListenerFollowsTheCurrentOneForEveryone) {
    PlaybackSnapshotStream stream;
    std::vector<PlaybackSnapshot> first;
    std::vector<PlaybackSnapshot> second;
    auto a = stream.subscribe([&](const PlaybackSnapshot &s) {
        first.push_back(s);
        // Reacting to opening alone keeps this from recursing without end. If the nested publish
        // delivered at once, the other listener would get buffering before opening.
        if (s.status() == PlaybackStatus::opening) stream.publish(withStatus(PlaybackStatus::buffering));
    });
    auto b = stream.subscribe([&](const PlaybackSnapshot &s) { second.push_back(s); });

    stream.publish(withStatus(PlaybackStatus::opening));

    const std::vector<PlaybackStatus> expected{PlaybackStatus::opening, PlaybackStatus::buffering};
    EXPECT_EQ(statuses(first), expected);
    EXPECT_EQ(statuses(second), expected);
}

TEST(PlaybackSnapshotStreamTest, AnEndedSubscriptionReceivesNothingMore) {
    PlaybackSnapshotStream stream;
    int firstCount = 0;
    int secondCount = 0;
    // Declared before the first listener because that callback captures it by reference, and
    // assigned only afterwards so that it comes later in the delivery.
    PlaybackSnapshotStream::Subscription second;
    auto first = stream.subscribe([&](const PlaybackSnapshot &) {
        ++firstCount;
        second.reset(); // ends the other listener while this snapshot is being delivered
    });
    second = stream.subscribe([&](const PlaybackSnapshot &) { ++secondCount; });
    EXPECT_TRUE(second.isActive());

    stream.publish(PlaybackSnapshot());
    EXPECT_FALSE(second.isActive());
    // Zero although second was active when publish began: ending it during delivery takes effect
    // for the snapshot in progress.
    EXPECT_EQ(secondCount, 0);

    {
        auto scoped = stream.subscribe([&](const PlaybackSnapshot &) { ++secondCount; });
    } // destroyed: unsubscribed
    // Assigning an empty subscription ends the old one, so firstCount stays at 1 through the next
    // publish.
    first = {};
    stream.publish(PlaybackSnapshot());
    EXPECT_EQ(firstCount, 1);
    EXPECT_EQ(secondCount, 0);
}

TEST(PlaybackSnapshotStreamTest, ASubscriptionMayOutliveItsStream) {
    PlaybackSnapshotStream::Subscription subscription;
    {
        PlaybackSnapshotStream stream;
        subscription = stream.subscribe([](const PlaybackSnapshot &) {});
    }
    // The stream is gone here, so the subscription must report inactive, and reset must cope
    // without it.
    EXPECT_FALSE(subscription.isActive());
    subscription.reset();
}

} // namespace
} // namespace nimbral
