#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace nimbral {

// The stored form of the parental PIN. The digits are never persisted: the stored form is a verifier
// "pbkdf2-sha256$<iterations>$<salt>$<key>" (PBKDF2-HMAC-SHA-256, 16-byte random salt, 32-byte key, both
// in Base64), which can never read as 4 to 8 digits. Older files hold the plain digits; those still
// verify and are hashed at the next save.
class ParentalPin {
public:
    ParentalPin() = delete;

    static constexpr int kIterations = 100'000;

    // A verifier of the trimmed PIN with a fresh salt from the system's secure random source. Throws
    // std::runtime_error in the unlikely case that the derivation fails.
    static QString hash(QStringView pin);
    // The 32-byte PBKDF2-HMAC-SHA-256 key of the PIN's UTF-8 text as given (not trimmed); empty when the
    // derivation fails. Synchronous: one derivation at kIterations stays well below 100 ms on one core.
    static QByteArray deriveKey(QStringView pin, const QByteArray &salt, int iterations);
    // Whether the stored form is a well-formed verifier.
    static bool isHashed(QStringView storedForm);
    // A verifier, or plain digits of the PIN format.
    static bool isConfigured(QStringView storedForm);
    // The entered text is trimmed; it must have the PIN format and match the plain digits, or reproduce
    // the verifier's key (compared in constant time).
    static bool verify(QStringView storedForm, QStringView entered);
    // What a file may hold: a verifier unchanged, plain PIN digits hashed, anything else "" (no PIN).
    static QString persistedForm(QStringView storedForm);
};

} // namespace nimbral
