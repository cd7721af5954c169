#pragma once

#include "core/async/shared_task.h"
#include "domain/models/companion_device_identity.h"
#include "infrastructure/storage/data_protector.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class SafeLogger;

// Loads this installation's companion identity from one protected file in the vault directory, or creates
// and saves a new one. Keeps no copy of the identity between calls. UI thread only.
class CompanionIdentityVault {
public:
    static constexpr const char *kLogTag = "CompanionIdentityVault";
    static QString identityFileName() { return QStringLiteral("companion_device_identity.dpapi"); }

    // Called on a worker thread when a new identity is made.
    using MachineIdentifierSource = std::function<QString()>;

    // Touches no file. Without a protector, the current user's key file; without a source, the machine id
    // files of this system.
    CompanionIdentityVault(QString directory, SafeLogger &logger,
                           std::shared_ptr<const DataProtector> protector = nullptr,
                           MachineIdentifierSource machineIdentifier = {});
    ~CompanionIdentityVault();
    CompanionIdentityVault(const CompanionIdentityVault &) = delete;
    CompanionIdentityVault &operator=(const CompanionIdentityVault &) = delete;

    const QString &directory() const { return m_directory; }
    QString identityFilePath() const { return m_directory + QLatin1Char('/') + identityFileName(); }

    // The stored identity, or a new one when the file is missing, unreadable or unusable (a read failure
    // is logged as a warning). Calls made while one runs share its result. Fails only when the directory
    // cannot be created or a new identity cannot be saved.
    QCoro::Task<CompanionDeviceIdentity> loadOrCreateIdentity();

    // Protects the identity's JSON and replaces the file in one step; fails with the error of the failing
    // step and then writes nothing. Calls are not serialised here: the caller issues one at a time.
    QCoro::Task<> saveIdentity(CompanionDeviceIdentity identity);

    // NIMBRAL_PORTAL_URL when it is not blank, else the built-in default; trimmed, trailing "/" removed.
    static QString resolveDefaultPortalBaseUrl();
    // An empty address, the transition fallback or the local development server.
    static bool isRetiredPortalBaseUrl(QStringView portalBaseUrl);
    // deviceId present, secret and fingerprint hash of at least 32 characters.
    static bool isUsable(const CompanionDeviceIdentity &identity);

private:
    QCoro::Task<CompanionDeviceIdentity> _runLoadOrCreate(uint64_t serial);
    QCoro::Task<CompanionDeviceIdentity> _loadOrCreate();
    // The stored identity when the file holds a usable one; none when it is missing or unusable; throws
    // when it cannot be read, unprotected, decoded or parsed.
    QCoro::Task<std::optional<CompanionDeviceIdentity>> _readStoredIdentity();
    QCoro::Task<CompanionDeviceIdentity> _createIdentity();

    QString m_directory;
    SafeLogger *m_logger;
    std::shared_ptr<const DataProtector> m_protector;
    MachineIdentifierSource m_machineIdentifier;
    async::SharedTask<CompanionDeviceIdentity> m_pending;
    uint64_t m_pendingSerial = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
