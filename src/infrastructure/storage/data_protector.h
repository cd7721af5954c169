#pragma once

#include "core/io/file_system_exception.h"
#include "infrastructure/storage/vault_key.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <string_view>

class QThreadPool;

namespace nimbral {

// A failed seal or unseal. Callers handle it as the file failure it derives from (with an empty path); its
// own type lets the vault log the cause of a save that could not seal.
class DataProtectionError : public io::FileSystemException {
public:
    using io::FileSystemException::FileSystemException;
};

// Seals bytes so that only this user can read them back, in place of a system-held user-bound protection:
// XChaCha20-Poly1305 under the user's key file, with a fixed label as associated data. Sealed bytes are
// nonce (24) + ciphertext + tag (16), with no header of our own. Both operations are synchronous and
// may run on any thread, where they may wait for a short key file to fill (see VaultKey); their AwaitingKey forms
// never do. Failures raise DataProtectionError, whose message says what stopped the operation
// (the key file or the data folder and what is wrong with it, or the data itself), and nothing ever falls
// back to plain text.
class DataProtector {
public:
    // The same in every build: changing it makes every sealed file unreadable.
    static constexpr std::string_view kEntropyLabel = "nimbral.vault.protection.v01";
    static constexpr qsizetype kNonceBytes = 24;
    static constexpr qsizetype kTagBytes = 16;

    static QString protectFailedMessage(const QString &reason) {
        return QStringLiteral("Failed to encrypt secret payload: ") + reason + u'.';
    }
    static QString unprotectFailedMessage(const QString &reason) {
        return QStringLiteral("Failed to decrypt secret payload: ") + reason + u'.';
    }

    // Touches no file; the key is read (or created) on first use, once per process and path, reading a short
    // key file again as `retry` says.
    explicit DataProtector(QString keyFilePath,
                           QByteArray entropyLabel = QByteArray(kEntropyLabel.data(), kEntropyLabel.size()),
                           VaultKeyShortFileRetry retry = {});
    // The protector of the current user's key file at the data root.
    static std::shared_ptr<const DataProtector> forCurrentUser();

    const QString &keyFilePath() const { return m_keyFilePath; }

    QByteArray protect(QByteArrayView plain) const;
    // Fails for anything this protector did not seal: other key, other label, changed or cut bytes.
    QByteArray unprotect(QByteArrayView sealed) const;
    // As unprotect, decrypting within the buffer itself, so a large file needs no second copy of its size.
    QByteArray unprotectInPlace(QByteArray sealed) const;
    // As protect and unprotectInPlace, for the UI thread, which must never wait for the key file: all runs on the
    // calling thread, except that a key file still shorter than a key (its creator may be writing it) is waited
    // for on a worker of `workers` (the shared pool without). The protector must outlive them.
    QCoro::Task<QByteArray> protectAwaitingKey(QByteArray plain, QThreadPool *workers = nullptr) const;
    QCoro::Task<QByteArray> unprotectAwaitingKey(QByteArray sealed, QThreadPool *workers = nullptr) const;
    // Why the key cannot be used, in the words a failed seal or unseal gives after its prefix, with the way to
    // mend it; none when it can. Reads or creates the key file as a seal would.
    std::optional<VaultKeyError> keyFailure() const;

private:
    std::shared_ptr<const VaultKey> _key(bool sealing) const;
    QCoro::Task<std::shared_ptr<const VaultKey>> _keyAwaited(bool sealing, QThreadPool *workers) const;
    QByteArray _seal(QByteArrayView plain, const VaultKey &key) const;
    QByteArray _open(QByteArray sealed, const VaultKey &key) const;

    QString m_keyFilePath;
    QByteArray m_entropyLabel;
    VaultKeyShortFileRetry m_retry;
};

} // namespace nimbral
