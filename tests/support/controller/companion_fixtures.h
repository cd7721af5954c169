#pragma once

#include "domain/models/cloud_synced_playlist.h"
#include "domain/models/companion_device_identity.h"
#include "domain/models/companion_pairing_session.h"
#include "infrastructure/companion/companion_portal_responses.h"

#include <QString>
#include <exception>
#include <optional>
#include <vector>

// Identities, portal replies and cloud playlists for the companion tests. Addresses use reserved names:
// nothing here is ever requested.
namespace nimbral::testing {

inline const QString kCompanionDeviceId = QStringLiteral("ZIV-AAAA-BBBB-CCCC");
inline const QString kCompanionPortalUrl = QStringLiteral("https://portal.example.test");

CompanionDeviceIdentity companionIdentity(const QString &deviceId = kCompanionDeviceId,
                                          const QString &portalBaseUrl = kCompanionPortalUrl);
CompanionBootstrapResponse bootstrapReply(const QString &deviceId = kCompanionDeviceId,
                                          const QString &nickname = QStringLiteral("Den TV"));
CompanionSyncResponse syncReply(std::vector<CloudSyncedPlaylist> playlists, bool syncAllowed = true,
                                std::optional<QString> syncBlockedReason = std::nullopt);
CompanionPairingSession pairingSession(const QString &sessionId);

CloudSyncedPlaylist xtreamCloudPlaylist(const QString &id, const QString &name,
                                        const QString &serverUrl = QStringLiteral("http://tv.example.test:8080"),
                                        const QString &username = QStringLiteral("alice"),
                                        const QString &password = QStringLiteral("hunter22"));
CloudSyncedPlaylist m3uCloudPlaylist(const QString &id, const QString &name, const QString &m3uUrl);

std::exception_ptr portalFailure(const QString &code, const QString &message);

class ControllerRig;
class PlayerControllerPeer;
// Registers the rig's device with the portal at its identity's address, so that a sync asks for the playlists
// straight away; the portal's calls are forgotten afterwards.
void registerCompanionDevice(ControllerRig &rig, PlayerControllerPeer &controller);

} // namespace nimbral::testing
