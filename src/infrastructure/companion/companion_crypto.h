#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

namespace nimbral {

// The pure derivations behind the companion device identity. No state.
class CompanionCrypto {
public:
    // Prefixed to the fingerprint input and to the device-id input. Changing either gives every
    // installation a new identity, so both stay the same in every build.
    static constexpr std::string_view kInstallationIdentityLabel = "nimbral.companion.installation.v0001";
    static constexpr std::string_view kDeviceIdLabel = "nimbral.device-id.v00001";
    static_assert(kInstallationIdentityLabel.size() == 36);
    static_assert(kDeviceIdLabel.size() == 24);

    static constexpr std::u16string_view kDeviceIdAlphabet = u"0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    static_assert(kDeviceIdAlphabet.size() == 34);
    static constexpr std::u16string_view kDeviceSecretPrefix = u"zed_eda_";

    // The 32-byte SHA-256 digest.
    static QByteArray sha256Bytes(const QByteArray &bytes);
    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal characters.
    static QString sha256Hex(QStringView text);

    // "zed_eda_" + 32 bytes of the system's secure random source as lower-case hexadecimal. Throws
    // std::runtime_error when the random source cannot start.
    static QString generateSecureDeviceSecret();

    // "ZIV-XXXX-XXXX-XXXX" from the first 12 bytes of SHA-256(device-id label + hash): the same hash gives
    // the same id on every machine and run.
    static QString deriveFormattedDeviceId(QStringView fingerprintHash);

    // SHA-256 hex of the installation label, the machine identifier, ":" and the secret, in that order.
    static QString fingerprintHash(QStringView machineIdentifier, QStringView deviceSecret);
};

} // namespace nimbral
