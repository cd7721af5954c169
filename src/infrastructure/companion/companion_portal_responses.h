#pragma once

#include "domain/models/cloud_synced_playlist.h"

#include <QString>
#include <optional>
#include <vector>

namespace nimbral {

// The portal's answer to a device registration.
struct CompanionBootstrapResponse {
    QString deviceId; // upper case: the id the portal knows this device by
    QString nickname;
    bool isLinked = false;
    std::optional<QString> ownerEmailMasked;
};

// The device's status and the playlists of its account, in the portal's order.
struct CompanionSyncResponse {
    bool syncAllowed = true;
    std::optional<QString> syncBlockedReason;
    QString nickname;
    bool isLinked = false;
    std::optional<QString> ownerEmailMasked;
    std::vector<CloudSyncedPlaylist> playlists;
};

} // namespace nimbral
