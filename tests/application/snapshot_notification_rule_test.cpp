#include "application/snapshot_notification_rule.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// What only the controller knows besides the two snapshots: the up-next prompt and its retry state.
TEST(SnapshotNotificationRule, TheUpNextPromptAndTheRetryStateCountAsChanges) {
    struct Case {
        const char *name;
        SnapshotNotificationContext context;
        bool notifies;
    };
    const Case cases[] = {
        {"nothing moved", {}, false},
        {"prompt appears", {.upNextVisibleBefore = false, .upNextVisibleAfter = true}, true},
        {"prompt goes", {.upNextVisibleBefore = true, .upNextVisibleAfter = false}, true},
        {"prompt stays", {.upNextVisibleBefore = true, .upNextVisibleAfter = true}, false},
        {"retry state moved", {.retryStateChanged = true}, true},
    };
    const PlaybackSnapshot previous;
    const PlaybackSnapshot next = previous.copyWith({.position = std::chrono::seconds(3)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snapshotChangeNeedsNotification(previous, next, c.context), c.notifies);
    }
}

} // namespace
} // namespace nimbral
