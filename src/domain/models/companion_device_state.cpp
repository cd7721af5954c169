/*
 * Builds the starting state of the companion link and derives later states from it by copying, so
 * an existing state object is not altered by copyWith.
 */
#include "domain/models/companion_device_state.h"

namespace nimbral {

// Fields not set here keep their defaults: not registered, not linked, not syncing and 0
// playlists.
CompanionDeviceState CompanionDeviceState::placeholder() {
    Fields f;
    f.deviceId = QStringLiteral("JKY-8635-2775-8949");
    f.nickname = QStringLiteral("Windows Desktop Player");
    f.portalBaseUrl = CompanionDeviceIdentity::kDefaultPortalBaseUrl.toString();
    return CompanionDeviceState(std::move(f));
}

CompanionDeviceState CompanionDeviceState::copyWith(const Changes &c) const {
    Fields f = m_fields;
    if (c.deviceId) f.deviceId = *c.deviceId;
    if (c.nickname) f.nickname = *c.nickname;
    if (c.portalBaseUrl) f.portalBaseUrl = *c.portalBaseUrl;
    if (c.isRegisteredOnServer) f.isRegisteredOnServer = *c.isRegisteredOnServer;
    if (c.isLinkedToAccount) f.isLinkedToAccount = *c.isLinkedToAccount;
    if (c.ownerEmailMasked) f.ownerEmailMasked = c.ownerEmailMasked;
    if (c.isSyncing) f.isSyncing = *c.isSyncing;
    if (c.lastSyncError) f.lastSyncError = c.lastSyncError;
    if (c.syncedCloudPlaylistCount) f.syncedCloudPlaylistCount = *c.syncedCloudPlaylistCount;
    // The resets must stay after the assignments: placed earlier, a call giving both a new error
    // and its clear flag would keep the error.
    if (c.clearLastSyncError) f.lastSyncError.reset();
    if (c.clearLastSyncMessage) f.lastSyncMessage.reset();
    return CompanionDeviceState(std::move(f));
}

} // namespace nimbral
