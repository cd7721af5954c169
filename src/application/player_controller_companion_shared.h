#pragma once

// Shared by the companion files only.
#include "application/player_controller.h"
#include "domain/models/cloud_synced_playlist.h"
#include "domain/models/ordered_map.h"

#include <QString>
#include <exception>

namespace nimbral {

// What one sync run counts of its imports.
struct PlayerController::CloudImportTally {
    int64_t started = 0;             // imports begun, and playlists refused for a source id already taken
    int64_t failed = 0;              // of those, the ones that did not apply their playlist
    int64_t importedOrUnchanged = 0; // playlists applied, or left alone because nothing changed
    // The portal id that claimed each source id in this reply first.
    OrderedMap<QString, QString> portalIdBySourceId;
};

inline const QString kCompanionSyncLogTag = QStringLiteral("CompanionSync");

// "true" or "false", as the sync log writes a flag.
inline QString flagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// What the companion state or the pairing error shows for a failure: the portal's own message, else the
// failure's redacted text.
QString companionFailureMessage(std::exception_ptr failure);
// `state` showing the identity's id and address and a registration or sync under way, without the last
// outcome's texts.
CompanionDeviceState syncingCompanionState(const CompanionDeviceState &state, const CompanionDeviceIdentity &identity);
// The portal's answer that it does not know this device, which one new registration mends.
bool isDeviceNotRegistered(std::exception_ptr failure);

} // namespace nimbral
