#include "infrastructure/storage/data_protector.h"

#include "core/io/file_system_exception.h"
#include "infrastructure/storage/data_root.h"
#include "infrastructure/storage/sodium_runtime.h"
#include "infrastructure/storage/vault_key.h"

#include <QHash>
#include <mutex>
#include <sodium.h>

namespace nimbral {

namespace {

static_assert(DataProtector::kEntropyLabel.size() == 28);
static_assert(DataProtector::kNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(DataProtector::kTagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(VaultKey::kSize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// Keys by path, read once per process. A failed read is not remembered, so a repaired file is used later.
std::shared_ptr<const VaultKey> cachedKey(const QString &path) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const VaultKey>> keys;
    const std::lock_guard lock(mutex);
    if (const auto found = keys.constFind(path); found != keys.constEnd()) return found.value();
    auto key = std::make_shared<const VaultKey>(VaultKey::loadOrCreate(path));
    keys.insert(path, key);
    return key;
}

const unsigned char *asBytes(const char *data) {
    return reinterpret_cast<const unsigned char *>(data);
}

unsigned char *asBytes(char *data) {
    return reinterpret_cast<unsigned char *>(data);
}

} // namespace

DataProtector::DataProtector(QString keyFilePath, QByteArray entropyLabel)
    : m_keyFilePath(std::move(keyFilePath)), m_entropyLabel(std::move(entropyLabel)) {}

std::shared_ptr<const DataProtector> DataProtector::forCurrentUser() {
    return std::make_shared<const DataProtector>(DataLocations::forProcess().keyFile);
}

std::shared_ptr<const VaultKey> DataProtector::_key(const QString &failureMessage) const {
    if (!sodiumReady()) throw io::FileSystemException(failureMessage);
    try {
        return cachedKey(m_keyFilePath);
    } catch (const VaultKeyError &) {
        throw io::FileSystemException(failureMessage);
    }
}

QByteArray DataProtector::protect(QByteArrayView plain) const {
    const std::shared_ptr<const VaultKey> key = _key(protectFailedMessage());
    if (static_cast<unsigned long long>(plain.size()) > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX)
        throw io::FileSystemException(protectFailedMessage());

    QByteArray sealed(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    unsigned char *nonce = asBytes(sealed.data());
    randombytes_buf(nonce, kNonceBytes);
    unsigned long long cipherLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(
            nonce + kNonceBytes, &cipherLength, asBytes(plain.data()), static_cast<unsigned long long>(plain.size()),
            asBytes(m_entropyLabel.constData()), static_cast<unsigned long long>(m_entropyLabel.size()), nullptr, nonce,
            key->data()) != 0 ||
        cipherLength != static_cast<unsigned long long>(plain.size() + kTagBytes))
        throw io::FileSystemException(protectFailedMessage());
    return sealed;
}

QByteArray DataProtector::unprotect(QByteArrayView sealed) const {
    return unprotectInPlace(sealed.toByteArray());
}

QByteArray DataProtector::unprotectInPlace(QByteArray sealed) const {
    if (sealed.size() < kNonceBytes + kTagBytes) throw io::FileSystemException(unprotectFailedMessage());
    const std::shared_ptr<const VaultKey> key = _key(unprotectFailedMessage());

    unsigned char *bytes = asBytes(sealed.data());
    const qsizetype plainSize = sealed.size() - kNonceBytes - kTagBytes;
    // The tag is checked before a byte is written; the cipher is a stream, so it may write over its input.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            bytes + kNonceBytes, nullptr, bytes + kNonceBytes, static_cast<unsigned long long>(plainSize),
            bytes + kNonceBytes + plainSize, asBytes(m_entropyLabel.constData()),
            static_cast<unsigned long long>(m_entropyLabel.size()), bytes, key->data()) != 0)
        throw io::FileSystemException(unprotectFailedMessage());
    sealed.truncate(kNonceBytes + plainSize);
    sealed.remove(0, kNonceBytes);
    return sealed;
}

} // namespace nimbral
