#include "infrastructure/storage/data_protector.h"

#include "core/async/worker.h"
#include "core/io/file_system_exception.h"
#include "infrastructure/storage/data_root.h"
#include "infrastructure/storage/sodium_runtime.h"
#include "infrastructure/storage/vault_key.h"

#include <QFile>
#include <QHash>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>

namespace nimbral {

namespace {

static_assert(DataProtector::kEntropyLabel.size() == 28);
static_assert(DataProtector::kNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(DataProtector::kTagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(VaultKey::kSize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// What tells one key file from another at the same path: a copy, a chmod, a chown or a rewrite changes it.
struct KeyFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    off_t size = 0;
    timespec changed{};

    bool operator==(const KeyFileIdentity &other) const {
        return device == other.device && inode == other.inode && mode == other.mode && owner == other.owner &&
               size == other.size && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

std::optional<KeyFileIdentity> identityOf(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return KeyFileIdentity{info.st_dev, info.st_ino, info.st_mode, info.st_uid, info.st_size, info.st_ctim};
}

struct HeldKey {
    std::shared_ptr<const VaultKey> key;
    std::optional<KeyFileIdentity> identity;
};

// Keys by path, read once per process while the file stays the same. A failed read is not remembered, and a
// changed file is read again, so a key file the user mends (its mode, or the right file put back) is used at
// the next seal or unseal, as after a restart. The lock is never held while a file is read: a reader waiting
// for a short key file to fill must not stop another thread from taking a key that is held.
std::mutex heldKeysMutex;
QHash<QString, HeldKey> heldKeys;

std::shared_ptr<const VaultKey> heldKeyOf(const QString &path) {
    const std::optional<KeyFileIdentity> identity = identityOf(path);
    const std::lock_guard lock(heldKeysMutex);
    const auto found = heldKeys.constFind(path);
    if (found == heldKeys.constEnd() || !identity || found->identity != identity) return nullptr;
    return found->key;
}

std::shared_ptr<const VaultKey> holdKey(const QString &path, VaultKey key) {
    auto held = std::make_shared<const VaultKey>(std::move(key));
    const std::optional<KeyFileIdentity> identity = identityOf(path);
    const std::lock_guard lock(heldKeysMutex);
    heldKeys.insert(path, HeldKey{held, identity});
    return held;
}

std::shared_ptr<const VaultKey> cachedKey(const QString &path, const VaultKeyShortFileRetry &retry) {
    if (std::shared_ptr<const VaultKey> held = heldKeyOf(path)) return held;
    return holdKey(path, VaultKey::loadOrCreate(path, retry));
}

// Null where the key file is still short, which only waiting may mend.
std::shared_ptr<const VaultKey> cachedKeyWithoutWaiting(const QString &path) {
    if (std::shared_ptr<const VaultKey> held = heldKeyOf(path)) return held;
    std::optional<VaultKey> key = VaultKey::loadOrCreateWithoutWaiting(path);
    return key ? holdKey(path, std::move(*key)) : nullptr;
}

const unsigned char *asBytes(const char *data) {
    return reinterpret_cast<const unsigned char *>(data);
}

unsigned char *asBytes(char *data) {
    return reinterpret_cast<unsigned char *>(data);
}

[[noreturn]] void fail(bool sealing, const QString &reason) {
    throw DataProtectionError(sealing ? DataProtector::protectFailedMessage(reason)
                                      : DataProtector::unprotectFailedMessage(reason));
}

[[noreturn]] void failSealing(const QString &reason) {
    fail(true, reason);
}

[[noreturn]] void failOpening(const QString &reason) {
    fail(false, reason);
}

bool plainTooLarge(QByteArrayView plain) {
    return static_cast<unsigned long long>(plain.size()) > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX;
}

QString tooLargeReason(QByteArrayView plain) {
    return QStringLiteral("the payload of %1 bytes is too large to seal").arg(plain.size());
}

bool sealedTooShort(QByteArrayView sealed) {
    return sealed.size() < DataProtector::kNonceBytes + DataProtector::kTagBytes;
}

QString tooShortReason(QByteArrayView sealed) {
    return QStringLiteral("the data is %1 bytes long, too short to be sealed").arg(sealed.size());
}

// The key, read or created unless held, or the failure of a seal (or unseal) that needed it.
std::shared_ptr<const VaultKey> keyFor(const QString &path, const VaultKeyShortFileRetry &retry, bool sealing) {
    if (!sodiumReady()) fail(sealing, QStringLiteral("the cryptography library (libsodium) could not start"));
    try {
        return cachedKey(path, retry);
    } catch (const VaultKeyError &refused) {
        fail(sealing, refused.reason());
    }
}

} // namespace

DataProtector::DataProtector(QString keyFilePath, QByteArray entropyLabel, VaultKeyShortFileRetry retry)
    : m_keyFilePath(std::move(keyFilePath)), m_entropyLabel(std::move(entropyLabel)), m_retry(std::move(retry)) {}

std::shared_ptr<const DataProtector> DataProtector::forCurrentUser() {
    return std::make_shared<const DataProtector>(DataLocations::forProcess().keyFile);
}

std::shared_ptr<const VaultKey> DataProtector::_key(bool sealing) const {
    return keyFor(m_keyFilePath, m_retry, sealing);
}

QCoro::Task<std::shared_ptr<const VaultKey>> DataProtector::_keyAwaited(bool sealing, QThreadPool *workers) const {
    if (!sodiumReady()) fail(sealing, QStringLiteral("the cryptography library (libsodium) could not start"));
    try {
        if (std::shared_ptr<const VaultKey> key = cachedKeyWithoutWaiting(m_keyFilePath)) co_return key;
    } catch (const VaultKeyError &refused) {
        fail(sealing, refused.reason());
    }
    // Its creator may still be writing it: the reads again and the pauses between them happen on a worker.
    auto read = [path = m_keyFilePath, retry = m_retry, sealing] { return keyFor(path, retry, sealing); };
    QCoro::Task<std::shared_ptr<const VaultKey>> reading =
        async::onWorker(workers ? workers : QThreadPool::globalInstance(), std::move(read));
    co_return co_await reading;
}

std::optional<VaultKeyError> DataProtector::keyFailure() const {
    if (!sodiumReady()) return VaultKeyError(QStringLiteral("the cryptography library (libsodium) could not start"));
    try {
        (void)cachedKey(m_keyFilePath, m_retry);
    } catch (const VaultKeyError &refused) {
        return refused;
    }
    return std::nullopt;
}

QByteArray DataProtector::protect(QByteArrayView plain) const {
    if (plainTooLarge(plain)) failSealing(tooLargeReason(plain));
    return _seal(plain, *_key(true));
}

QCoro::Task<QByteArray> DataProtector::protectAwaitingKey(QByteArray plain, QThreadPool *workers) const {
    if (plainTooLarge(plain)) failSealing(tooLargeReason(plain));
    QCoro::Task<std::shared_ptr<const VaultKey>> keying = _keyAwaited(true, workers);
    const std::shared_ptr<const VaultKey> key = co_await keying;
    co_return _seal(plain, *key);
}

QByteArray DataProtector::_seal(QByteArrayView plain, const VaultKey &key) const {
    QByteArray sealed(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned char *nonce = asBytes(sealed.data());
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long cipherLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(
            nonce + kNonceBytes, &cipherLength, asBytes(plain.data()), static_cast<unsigned long long>(plain.size()),
            asBytes(m_entropyLabel.constData()), static_cast<unsigned long long>(m_entropyLabel.size()), nullptr, nonce,
            key.data()) != 0 ||
        cipherLength != static_cast<unsigned long long>(plain.size() + kTagBytes))
        failSealing(QStringLiteral("the cipher refused the payload"));
    return sealed;
}

QByteArray DataProtector::unprotect(QByteArrayView sealed) const {
    return unprotectInPlace(sealed.toByteArray());
}

QByteArray DataProtector::unprotectInPlace(QByteArray sealed) const {
    if (sealedTooShort(sealed)) failOpening(tooShortReason(sealed));
    return _open(std::move(sealed), *_key(false));
}

QCoro::Task<QByteArray> DataProtector::unprotectAwaitingKey(QByteArray sealed, QThreadPool *workers) const {
    if (sealedTooShort(sealed)) failOpening(tooShortReason(sealed));
    QCoro::Task<std::shared_ptr<const VaultKey>> keying = _keyAwaited(false, workers);
    const std::shared_ptr<const VaultKey> key = co_await keying;
    co_return _open(std::move(sealed), *key);
}

QByteArray DataProtector::_open(QByteArray sealed, const VaultKey &key) const {
    unsigned char *bytes = asBytes(sealed.data());
    const qsizetype plainSize = sealed.size() - kNonceBytes - kTagBytes;
    // The tag is checked before a byte is written; the cipher is a stream, so it may write over its input.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            bytes + kNonceBytes, nullptr, bytes + kNonceBytes, static_cast<unsigned long long>(plainSize),
            bytes + kNonceBytes + plainSize, asBytes(m_entropyLabel.constData()),
            static_cast<unsigned long long>(m_entropyLabel.size()), bytes, key.data()) != 0)
        failOpening(QStringLiteral("the data is damaged or was sealed with another key than the key file ") +
                    m_keyFilePath);
    sealed.truncate(kNonceBytes + plainSize);
    sealed.remove(0, kNonceBytes);
    return sealed;
}

} // namespace nimbral
