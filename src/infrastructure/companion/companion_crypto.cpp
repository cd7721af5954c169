/*
 * Turns a machine identifier and a random secret into a stable device identity. The secret is
 * generated first, fingerprintHash mixes it with the machine identifier, and
 * deriveFormattedDeviceId shortens that hash to a readable id. Nothing is stored here, so a caller
 * must keep the secret to get the same identity again.
 */
#include "infrastructure/companion/companion_crypto.h"

#include "core/text/text.h"
#include "infrastructure/storage/sodium_runtime.h"

#include <QCryptographicHash>
#include <sodium.h>
#include <stdexcept>

namespace nimbral {

namespace {

QString latin1Label(std::string_view label) {
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

} // namespace

QByteArray CompanionCrypto::sha256Bytes(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString CompanionCrypto::sha256Hex(QStringView text) {
    return QString::fromLatin1(sha256Bytes(text::toUtf8(text)).toHex());
}

QString CompanionCrypto::generateSecureDeviceSecret() {
    // libsodium must be initialised before randombytes_buf is called.
    if (!sodiumReady()) throw std::runtime_error("The secure random source is unavailable.");
    QByteArray random(32, '\0');
    randombytes_buf(random.data(), static_cast<size_t>(random.size()));
    QString secret =
        QString::fromUtf16(kDeviceSecretPrefix.data(), static_cast<qsizetype>(kDeviceSecretPrefix.size())) +
        QString::fromLatin1(random.toHex());
    // The raw bytes are wiped from this buffer once the secret holds their hexadecimal form.
    sodium_memzero(random.data(), static_cast<size_t>(random.size()));
    return secret;
}

QString CompanionCrypto::deriveFormattedDeviceId(QStringView fingerprintHash) {
    const QByteArray digest = sha256Bytes(text::toUtf8(latin1Label(kDeviceIdLabel) + fingerprintHash.toString()));
    QString characters;
    for (int i = 0; i < 12; ++i) {
        const auto byte = static_cast<unsigned char>(digest.at(i));
        // The remainder keeps the index inside the 34 characters: byte 200 gives 200 % 34 = 30,
        // which is 'W'.
        characters.append(QChar(kDeviceIdAlphabet[byte % kDeviceIdAlphabet.size()]));
    }
    return QStringLiteral("ZIV-") + characters.mid(0, 4) + QLatin1Char('-') + characters.mid(4, 4) + QLatin1Char('-') +
           characters.mid(8, 4);
}

QString CompanionCrypto::fingerprintHash(QStringView machineIdentifier, QStringView deviceSecret) {
    return sha256Hex(latin1Label(kInstallationIdentityLabel) + machineIdentifier.toString() + QLatin1Char(':') +
                     deviceSecret.toString());
}

} // namespace nimbral
