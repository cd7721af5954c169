/*
 * Puts the identity store interface over an owned vault, which is either created from a directory
 * or passed in ready-made.
 */
#include "application/services/companion_identity_store.h"

#include "infrastructure/companion/companion_identity_vault.h"

namespace nimbral {

CompanionIdentityVaultAdapter::CompanionIdentityVaultAdapter(QString directory, SafeLogger &logger)
    : m_vault(std::make_unique<CompanionIdentityVault>(std::move(directory), logger)) {}

// Takes over ownership; both methods dereference the vault unchecked, so it must not be null.
CompanionIdentityVaultAdapter::CompanionIdentityVaultAdapter(std::unique_ptr<CompanionIdentityVault> vault)
    : m_vault(std::move(vault)) {}

// The vault type is complete only here, as the unique_ptr's deleter requires.
CompanionIdentityVaultAdapter::~CompanionIdentityVaultAdapter() = default;

QCoro::Task<CompanionDeviceIdentity> CompanionIdentityVaultAdapter::loadOrCreateIdentity() {
    return m_vault->loadOrCreateIdentity();
}

QCoro::Task<> CompanionIdentityVaultAdapter::saveIdentity(CompanionDeviceIdentity identity) {
    return m_vault->saveIdentity(std::move(identity));
}

} // namespace nimbral
