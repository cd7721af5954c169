/*
 * Builds a controller that uses the real portal client and identity vault on top of the rig's
 * other dependencies. The portal address for new identities travels through an environment
 * variable, whose guard object is a member because a local one would end before the returned
 * controller is used. One data protector serves every vault made here.
 */
#include "support/controller/loopback_companion.h"

#include "infrastructure/companion/companion_portal_client.h"

namespace nimbral::testing {

namespace {

const QString kMachineId = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

ScriptedResponse jsonReply(int status, QByteArray body) {
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = std::move(body);
    return response;
}

QString deadPortalAddress() {
    return QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
}

LoopbackCompanion::LoopbackCompanion(ControllerRig &rig)
    : m_rig(rig),
      m_protector(std::make_shared<const DataProtector>(rig.vault->root() + QStringLiteral("/companion.key"))) {}

std::unique_ptr<PlayerControllerPeer> LoopbackCompanion::build(const QString &portalBaseUrl) {
    m_portalUrl = std::make_unique<ScopedEnvironmentVariable>("NIMBRAL_PORTAL_URL", portalBaseUrl.toUtf8());
    ControllerDependencies dependencies = m_rig.dependencies();
    dependencies.companionIdentityVault = std::make_shared<CompanionIdentityVaultAdapter>(makeIdentityVault());
    CompanionPortalSettings settings;
    // With both addresses dead, a request sent to the default or fallback portal fails on loopback
    // instead of leaving the machine.
    settings.defaultPortalBaseUrl = deadPortalAddress();
    settings.transitionFallbackBaseUrl = deadPortalAddress();
    dependencies.companionPortalClient = std::make_shared<CompanionPortalClientAdapter>(m_rig.logger, settings);
    return std::make_unique<PlayerControllerPeer>(m_rig.logger, m_rig.engine, std::move(dependencies));
}

std::unique_ptr<CompanionIdentityVault> LoopbackCompanion::makeIdentityVault() {
    // Folder, protector and machine id are the same on every call, so a test's own vault can open
    // the identity that the controller's vault wrote.
    return std::make_unique<CompanionIdentityVault>(m_rig.vault->directory(), m_rig.logger, m_protector,
                                                    [] { return kMachineId; });
}

} // namespace nimbral::testing
