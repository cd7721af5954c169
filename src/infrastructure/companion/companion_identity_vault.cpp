/*
 * Keeps one device identity in a sealed file and hands it out, making a new one when the file
 * gives none. A call to loadOrCreateIdentity either joins the run in progress or starts one, which
 * reads, unseals and parses the file, replaces a retired portal address, or falls back to
 * _createIdentity. Reading, sealing and fetching the machine identifier run on a worker, while the
 * finished bytes are written after the wait, outside the worker job. Copies of m_alive let a
 * waiting coroutine learn whether the vault still exists.
 */
#include "infrastructure/companion/companion_identity_vault.h"

#include "core/async/operation_token.h"
#include "core/async/worker.h"
#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/companion/companion_crypto.h"
#include "infrastructure/companion/companion_portal_addresses.h"
#include "infrastructure/companion/machine_identifier.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <stdexcept>
#include <unistd.h>

namespace nimbral {

namespace {

QString failureText(const std::exception &failure) {
    if (const auto *fileFailure = dynamic_cast<const io::FileSystemException *>(&failure))
        return fileFailure->toString();
    return QString::fromUtf8(failure.what());
}

// Runs on a worker, so it gets the path and a shared handle to the protector and touches no vault
// member. A failed read is reported like a failed open, so a partly read file is not unsealed.
QByteArray readAndUnprotect(const QString &path, const std::shared_ptr<const DataProtector> &protector) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw io::FileSystemException(file.errorString(), path);
    const QByteArray sealed = file.readAll();
    if (file.error() != QFileDevice::NoError) throw io::FileSystemException(file.errorString(), path);
    return protector->unprotect(sealed);
}

// After a wait the vault may be gone; nothing of it may be touched then.
void throwIfGone(const std::shared_ptr<bool> &alive) {
    if (!*alive) throw OperationCanceledException();
}

} // namespace

CompanionIdentityVault::CompanionIdentityVault(QString directory, SafeLogger &logger,
                                               std::shared_ptr<const DataProtector> protector,
                                               MachineIdentifierSource machineIdentifier)
    : m_directory(std::move(directory)), m_logger(&logger),
      m_protector(protector ? std::move(protector) : DataProtector::forCurrentUser()),
      m_machineIdentifier(machineIdentifier ? std::move(machineIdentifier)
                                            : MachineIdentifierSource([] { return MachineIdentifier::read(); })) {}

// Coroutines still waiting hold their own handle to this flag, so they can read it after the vault
// is gone.
CompanionIdentityVault::~CompanionIdentityVault() {
    *m_alive = false;
}

QString CompanionIdentityVault::resolveDefaultPortalBaseUrl() {
    const QString configured = text::trim(qEnvironmentVariable("NIMBRAL_PORTAL_URL"));
    if (!configured.isEmpty()) return companion_portal::withoutTrailingSlashes(configured);
    return companion_portal::withoutTrailingSlashes(companion_portal::kDefaultPortalBaseUrl.toString());
}

bool CompanionIdentityVault::isRetiredPortalBaseUrl(QStringView portalBaseUrl) {
    const QString address = companion_portal::comparableAddress(portalBaseUrl);
    return address.isEmpty() ||
           address == companion_portal::comparableAddress(companion_portal::kTransitionFallbackPortalBaseUrl) ||
           address == companion_portal::comparableAddress(companion_portal::kLocalDevelopmentPortalBaseUrl);
}

bool CompanionIdentityVault::isUsable(const CompanionDeviceIdentity &identity) {
    // A generated identity passes with room to spare: its secret has 8 + 64 = 72 characters and
    // its hash 64.
    return !identity.deviceId().isEmpty() && identity.deviceSecret().size() >= 32 &&
           identity.hardwareFingerprintHash().size() >= 32;
}

QCoro::Task<CompanionDeviceIdentity> CompanionIdentityVault::loadOrCreateIdentity() {
    // A run in progress is joined, so two early callers cannot each create an identity and
    // overwrite the other's file.
    if (m_pending.isValid()) return m_pending.wait();
    const uint64_t serial = ++m_pendingSerial;
    async::SharedTask<CompanionDeviceIdentity> started(_runLoadOrCreate(serial));
    // A run that never suspended is over already; nothing is left to share.
    if (!started.isFinished()) m_pending = started;
    return started.wait();
}

QCoro::Task<CompanionDeviceIdentity> CompanionIdentityVault::_runLoadOrCreate(uint64_t serial) {
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    std::optional<CompanionDeviceIdentity> identity;
    try {
        identity = co_await _loadOrCreate();
    } catch (...) {
        failure = std::current_exception();
    }
    // Ends the sharing, so the next call reads the file again. The serial keeps a run from
    // clearing an entry that belongs to a later one, and the flag is read first because the
    // members may be gone.
    if (*alive && m_pendingSerial == serial) m_pending = {};
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*identity);
}

QCoro::Task<CompanionDeviceIdentity> CompanionIdentityVault::_loadOrCreate() {
    const std::shared_ptr<bool> alive = m_alive;
    io::createDirectories(m_directory);
    // What a save cut short in an earlier run left. Removed here, on this thread, where the identity's own saves run
    // whole: no save of it can be halfway.
    (void)::unlink(QFile::encodeName(io::temporarySiblingPath(identityFilePath())).constData());

    if (QFileInfo::exists(identityFilePath())) {
        std::optional<QString> failure;
        try {
            // An empty result means a file that parsed but holds no usable identity; it leads to a
            // new one without a warning, while a thrown failure is logged below.
            std::optional<CompanionDeviceIdentity> stored = co_await _readStoredIdentity();
            throwIfGone(alive);
            if (stored) {
                if (isRetiredPortalBaseUrl(stored->portalBaseUrl())) {
                    const QString replacement = resolveDefaultPortalBaseUrl();
                    // An override pointing at a retired address would otherwise be rewritten at every load.
                    if (replacement != stored->portalBaseUrl()) {
                        // Only the address changes; the device id, secret and hash stay, so the
                        // device keeps its identity.
                        CompanionDeviceIdentity migrated = stored->copyWith({.portalBaseUrl = replacement});
                        co_await saveIdentity(migrated);
                        throwIfGone(alive);
                        stored = std::move(migrated);
                    }
                }
                // Registered before the identity is handed out, so that log texts sanitized later
                // can hide the secret.
                UrlSanitizer::registerSensitiveValues({stored->deviceSecret()});
                co_return std::move(*stored);
            }
        } catch (const OperationCanceledException &) {
            // Cancellation is passed on; treated as a read failure it would lead to a new
            // identity.
            throw;
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        if (failure)
            m_logger->warning(QString::fromLatin1(kLogTag),
                              QStringLiteral("Failed to read companion identity, regenerating: ") +
                                  SafeLogger::sanitizeText(*failure));
    }
    co_return co_await _createIdentity();
}

QCoro::Task<std::optional<CompanionDeviceIdentity>> CompanionIdentityVault::_readStoredIdentity() {
    // The job owns copies of what it needs, as the vault may be destroyed while the worker reads.
    auto job = [path = identityFilePath(), protector = m_protector] { return readAndUnprotect(path, protector); };
    QCoro::Task<QByteArray> reading = async::onWorker(std::move(job));
    const QByteArray plain = co_await reading;

    const std::optional<QString> text = text::decodeUtf8Strict(plain);
    if (!text) throw std::runtime_error("The companion identity is not valid UTF-8.");
    const json::ParseResult parsed = json::parse(QStringView(*text));
    if (!parsed.ok()) throw std::runtime_error("The companion identity is not valid JSON.");
    if (!parsed.value.is_object()) co_return std::nullopt;
    CompanionDeviceIdentity identity = CompanionDeviceIdentity::fromJson(parsed.value);
    if (!isUsable(identity)) co_return std::nullopt;
    co_return identity;
}

QCoro::Task<CompanionDeviceIdentity> CompanionIdentityVault::_createIdentity() {
    const std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<QString> reading = async::onWorker(m_machineIdentifier);
    const QString machineIdentifier = co_await reading;
    throwIfGone(alive);

    // The order is fixed by the derivation: the hash needs the machine identifier and the secret,
    // and the device id needs the hash. The random secret makes the new identity differ from an
    // earlier one on the same machine.
    const QString secret = CompanionCrypto::generateSecureDeviceSecret();
    const QString hash = CompanionCrypto::fingerprintHash(machineIdentifier, secret);
    CompanionDeviceIdentity identity(CompanionDeviceIdentity::Fields{
        .deviceId = CompanionCrypto::deriveFormattedDeviceId(hash),
        .hardwareFingerprintHash = hash,
        .deviceSecret = secret,
        .portalBaseUrl = resolveDefaultPortalBaseUrl(),
    });
    co_await saveIdentity(identity);
    co_return identity;
}

QCoro::Task<> CompanionIdentityVault::saveIdentity(CompanionDeviceIdentity identity) {
    const QString target = identityFilePath();
    io::createDirectories(m_directory);
    UrlSanitizer::registerSensitiveValues({identity.deviceSecret()});
    auto job = [plain = json::dump(identity.toJson()), protector = m_protector] { return protector->protect(plain); };
    QCoro::Task<QByteArray> sealing = async::onWorker(std::move(job));
    const QByteArray sealed = co_await sealing;
    // Reached only with sealed bytes in hand, so a failed sealing leaves the old file as it was.
    // Only locals are used here because the vault may have gone during the wait.
    io::writeFileAtomically(target, sealed);
}

} // namespace nimbral
