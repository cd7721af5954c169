/*
 * Turns a parental PIN into a salted verifier string and checks entered digits against it. The
 * text that hash writes is what parseVerifier takes apart, and verify derives a key again from the
 * entered digits with the parsed salt and iteration count. Stored plain digits are still accepted,
 * and persistedForm turns them into a verifier when settings are written out.
 */
#include "domain/models/parental_pin.h"

#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/parental_control_policy.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <optional>
#include <stdexcept>

#include <openssl/evp.h>

namespace nimbral {

namespace {

constexpr QStringView kScheme = u"pbkdf2-sha256";
// Must stay a multiple of 4: hash draws the salt as 32-bit words, so 16 bytes take exactly 4
// words.
constexpr qsizetype kSaltBytes = 16;
// parseVerifier refuses any other key length, so changing this makes verifiers already stored
// unreadable.
constexpr qsizetype kKeyBytes = 32;
// A crafted file must not be able to stall the UI thread on one verification.
constexpr int64_t kMaxIterations = 10 * ParentalPin::kIterations;

struct Verifier {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<QByteArray> decodeBase64(QStringView text) {
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

std::optional<Verifier> parseVerifier(QStringView storedForm) {
    const QList<QStringView> parts = storedForm.split(u'$');
    if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
    const std::optional<int64_t> iterations = text::parseDecimalInteger(parts[1]);
    // The upper bound is 1,000,000, so the later cast to int loses nothing.
    if (!iterations || *iterations < 1 || *iterations > kMaxIterations) return std::nullopt;
    // Base64 text is ASCII; anything else cannot be ours.
    for (QStringView part : {parts[2], parts[3]}) {
        for (QChar unit : part) {
            if (unit.unicode() > 0x7F) return std::nullopt;
        }
    }
    std::optional<QByteArray> salt = decodeBase64(parts[2]);
    std::optional<QByteArray> key = decodeBase64(parts[3]);
    if (!salt || salt->isEmpty() || !key || key->size() != kKeyBytes) return std::nullopt;
    return Verifier{static_cast<int>(*iterations), *salt, *key};
}

// Differences are gathered with OR and judged after the last byte, so the time taken does not tell
// where the first mismatch stands.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace

QByteArray ParentalPin::deriveKey(QStringView pin, const QByteArray &salt, int iterations) {
    const QByteArray password = text::toUtf8(pin);
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    const int derived = PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                                          reinterpret_cast<const unsigned char *>(salt.constData()),
                                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                          static_cast<int>(key.size()), reinterpret_cast<unsigned char *>(key.data()));
    // OpenSSL returns 1 on success. On failure the buffer may still be uninitialized, so an empty
    // array goes out instead.
    return derived == 1 ? key : QByteArray();
}

// The PIN format is not checked here; persistedForm does that before it calls.
QString ParentalPin::hash(QStringView pin) {
    std::array<quint32, kSaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char *>(words.data()), kSaltBytes);
    const QByteArray key = deriveKey(text::trim(pin), salt, kIterations);
    // A verifier without its key would read as no PIN at all and silently switch the protection off.
    if (key.isEmpty()) throw std::runtime_error("The PIN verifier could not be derived.");
    return kScheme.toString() + u'$' + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(key.toBase64());
}

bool ParentalPin::isHashed(QStringView storedForm) {
    return parseVerifier(storedForm).has_value();
}

bool ParentalPin::isConfigured(QStringView storedForm) {
    return isHashed(storedForm) || ParentalControlPolicy::isValidPinFormat(storedForm);
}

bool ParentalPin::verify(QStringView storedForm, QStringView entered) {
    const QString pin = text::trim(entered);
    if (!ParentalControlPolicy::isValidPinFormat(pin)) return false;
    // The verifier form is tried first; only text that does not parse as one is compared as plain
    // digits.
    if (const std::optional<Verifier> verifier = parseVerifier(storedForm)) {
        // A failed derivation gives an empty key, which differs in size from the 32-byte stored
        // one and so counts as a wrong PIN.
        return equalInConstantTime(deriveKey(pin, verifier->salt, verifier->iterations), verifier->key);
    }
    const QString plain = text::trim(storedForm);
    if (!ParentalControlPolicy::isValidPinFormat(plain)) return false;
    return equalInConstantTime(plain.toLatin1(), pin.toLatin1());
}

// Plain digits get a fresh salt on each call, so two calls with the same PIN give different texts
// that both verify. A verifier passes through unchanged, so saving it again costs no derivation.
QString ParentalPin::persistedForm(QStringView storedForm) {
    if (isHashed(storedForm)) return storedForm.toString();
    if (ParentalControlPolicy::isValidPinFormat(storedForm)) return hash(storedForm);
    return QString();
}

} // namespace nimbral
