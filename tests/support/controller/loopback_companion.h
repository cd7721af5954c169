#pragma once

#include "infrastructure/companion/companion_identity_vault.h"
#include "infrastructure/companion/scoped_environment_variable.h"
#include "infrastructure/storage/data_protector.h"
#include "support/controller/controller_rig.h"
#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace nimbral::testing {

// A JSON answer of a scripted portal route.
ScriptedResponse jsonReply(int status, QByteArray body);

// A portal address on loopback where nothing listens.
QString deadPortalAddress();

// The rig's controller with the real identity vault and portal client, whose default and fallback portals
// are dead addresses; the vault keeps its identity file in the rig's vault folder.
class LoopbackCompanion {
public:
    explicit LoopbackCompanion(ControllerRig &rig);

    // New identities point at `portalBaseUrl`, as the environment variable makes them.
    std::unique_ptr<PlayerControllerPeer> build(const QString &portalBaseUrl);
    // A vault of its own over the same identity file.
    std::unique_ptr<CompanionIdentityVault> makeIdentityVault();

private:
    ControllerRig &m_rig;
    std::shared_ptr<const DataProtector> m_protector;
    std::unique_ptr<ScopedEnvironmentVariable> m_portalUrl;
};

} // namespace nimbral::testing
