#pragma once

#include "domain/models/companion_device_identity.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace nimbral {

class CompanionIdentityVault;
class SafeLogger;

// This installation's companion identity on the device. Loading shares a running load and creates a new
// identity when none is usable; it fails only when nothing can be saved.
class CompanionIdentityStore {
public:
    virtual ~CompanionIdentityStore() = default;
    virtual QCoro::Task<CompanionDeviceIdentity> loadOrCreateIdentity() = 0;
    virtual QCoro::Task<> saveIdentity(CompanionDeviceIdentity identity) = 0;
};

// The landed identity vault in the given directory (the source vault's); the logger must outlive it.
class CompanionIdentityVaultAdapter final : public CompanionIdentityStore {
public:
    CompanionIdentityVaultAdapter(QString directory, SafeLogger &logger);
    // Over a vault built elsewhere (another data protector, another machine identifier).
    explicit CompanionIdentityVaultAdapter(std::unique_ptr<CompanionIdentityVault> vault);
    ~CompanionIdentityVaultAdapter() override;
    QCoro::Task<CompanionDeviceIdentity> loadOrCreateIdentity() override;
    QCoro::Task<> saveIdentity(CompanionDeviceIdentity identity) override;

private:
    std::unique_ptr<CompanionIdentityVault> m_vault;
};

} // namespace nimbral
