/*
 * Covers the companion device's state object: its initial placeholder and the copies made from it.
 * The copy tests share one fully populated state and change a few fields at a time, so a field
 * that is lost or wrongly kept shows up. The central rule is how an omitted field, a new value and
 * a clear flag combine.
 */
#include "domain/models/companion_device_state.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Sets a message and an error together, along with the masked owner, so that the tests can clear
// one and check that the others survive.
CompanionDeviceState syncedState() {
    return CompanionDeviceState({.deviceId = u"ZIV-1"_qs,
                                 .nickname = u"Desk"_qs,
                                 .portalBaseUrl = u"https://portal"_qs,
                                 .isRegisteredOnServer = true,
                                 .isLinkedToAccount = true,
                                 .ownerEmailMasked = u"a***@b.c"_qs,
                                 .isSyncing = false,
                                 .lastSyncMessage = u"Synced 2 playlists"_qs,
                                 .lastSyncError = u"Earlier failure"_qs,
                                 .syncedCloudPlaylistCount = 2});
}

TEST(CompanionDeviceStateTest, ThePlaceholderIsUnregisteredAndQuiet) {
    const CompanionDeviceState state = CompanionDeviceState::placeholder();
    EXPECT_EQ(state.deviceId(), u"JKY-8635-2775-8949"_qs);
    EXPECT_EQ(state.nickname(), u"Windows Desktop Player"_qs);
    EXPECT_EQ(state.portalBaseUrl(), CompanionDeviceIdentity::kDefaultPortalBaseUrl.toString());
    // One expectation covers three flags: it fails as soon as one of them is true.
    EXPECT_FALSE(state.isRegisteredOnServer() || state.isLinkedToAccount() || state.isSyncing());
    EXPECT_EQ(state.syncedCloudPlaylistCount(), 0);
    EXPECT_FALSE(state.ownerEmailMasked() || state.lastSyncMessage() || state.lastSyncError());
}

TEST(CompanionDeviceStateTest, CopyWithKeepsTheMessageUnlessClearedAndLetsTheClearFlagWin) {
    const CompanionDeviceState original = syncedState();

    // The new error and its clear flag are passed together on purpose. The flag wins, so neither
    // "New failure" nor the original "Earlier failure" remains.
    const CompanionDeviceState syncing =
        original.copyWith({.isSyncing = true, .lastSyncError = u"New failure"_qs, .clearLastSyncError = true});
    EXPECT_TRUE(syncing.isSyncing());
    EXPECT_FALSE(syncing.lastSyncError().has_value());
    EXPECT_EQ(syncing.lastSyncMessage(), u"Synced 2 playlists"_qs);
    EXPECT_EQ(syncing.ownerEmailMasked(), u"a***@b.c"_qs);

    // An explicit false must replace the original true and not be taken for an omitted field. The
    // error is replaced here while only the message is cleared.
    const CompanionDeviceState failed = original.copyWith(
        {.isLinkedToAccount = false, .lastSyncError = u"New failure"_qs, .clearLastSyncMessage = true});
    EXPECT_FALSE(failed.isLinkedToAccount());
    EXPECT_EQ(failed.lastSyncError(), u"New failure"_qs);
    EXPECT_FALSE(failed.lastSyncMessage().has_value());

    const CompanionDeviceState counted = original.copyWith({.nickname = u"Den"_qs, .syncedCloudPlaylistCount = 5});
    EXPECT_EQ(counted.nickname(), u"Den"_qs);
    EXPECT_EQ(counted.syncedCloudPlaylistCount(), 5);
    // Without a clear flag an omitted error means "keep", not "none".
    EXPECT_EQ(counted.lastSyncError(), u"Earlier failure"_qs);
    EXPECT_EQ(counted.deviceId(), u"ZIV-1"_qs);
}

} // namespace
} // namespace nimbral
