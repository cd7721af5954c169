/*
 * Checks the hashing and the identity derivation of the companion device. The values form a chain:
 * a random secret and the machine id give a fingerprint hash, and the hash alone gives the
 * formatted device id. Fixed inputs pin the exact results, while generated secrets are used to
 * check formats, variation and the spread of characters.
 */
#include "infrastructure/companion/companion_crypto.h"

#include "core/regex/regex.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QSet>

namespace nimbral {
namespace {

// Fixed, but in the shape of a generated secret: a prefix of 8 characters and 64 hex digits. A
// random one could not have a pinned hash.
const QString kAllZeroSecret = QStringLiteral("zed_eda_") + QString(64, QLatin1Char('0'));

TEST(CompanionCryptoTest, Sha256HexHashesTheUtf8Bytes) {
    struct Case {
        QString text;
        const char *expected;
    };
    const Case cases[] = {
        {QString(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QStringLiteral("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QString::fromUtf8("é😀"), "1184d1f608158eea09d297565575892231550c403aaa913008d867a97cfd5c76"},
        // A lone surrogate is hashed as U+FFFD, never as "?".
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
         "05087813392efc16fe8ff448920c6328e53af865df39419436659d9ffda90f7b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CompanionCrypto::sha256Hex(c.text), QString::fromLatin1(c.expected));
    }
    // The byte variant returns the raw digest, so its hex form must equal the one for the same
    // text in the second row. Keep "abc" at index 1 when adding rows.
    EXPECT_EQ(CompanionCrypto::sha256Bytes("abc").toHex(), QByteArray(cases[1].expected));
}

// Pinned values: a change of either fixed label or of the input order would give every new installation
// an identity that no earlier build could have made.
TEST(CompanionCryptoTest, FingerprintAndDeviceIdArePinned) {
    const QString hash = CompanionCrypto::fingerprintHash(u"0123456789abcdef0123456789abcdef", kAllZeroSecret);
    EXPECT_EQ(hash, "6c34049cb690328b7aea7419f2707bf3824029011ddaee0b3c6e78459d9b66b0");
    EXPECT_EQ(CompanionCrypto::deriveFormattedDeviceId(hash), "ZIV-8YYD-B2WG-LEFU");
    EXPECT_EQ(CompanionCrypto::deriveFormattedDeviceId(QString(64, QLatin1Char('0'))), "ZIV-1XEP-7DFX-5FL0");
}

TEST(CompanionCryptoTest, ANewSecretOnTheSameMachineGivesAnotherHashAndId) {
    const QString machine = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString first = CompanionCrypto::generateSecureDeviceSecret();
    const QString second = CompanionCrypto::generateSecureDeviceSecret();
    ASSERT_NE(first, second);

    // The machine id is the same in both calls, so any difference comes from the secret.
    const QString firstHash = CompanionCrypto::fingerprintHash(machine, first);
    const QString secondHash = CompanionCrypto::fingerprintHash(machine, second);
    EXPECT_NE(firstHash, secondHash);
    EXPECT_NE(CompanionCrypto::deriveFormattedDeviceId(firstHash),
              CompanionCrypto::deriveFormattedDeviceId(secondHash));
    // Deriving has no randomness of its own: one hash must give one id.
    EXPECT_EQ(CompanionCrypto::deriveFormattedDeviceId(firstHash), CompanionCrypto::deriveFormattedDeviceId(firstHash));
}

TEST(CompanionCryptoTest, GeneratedValuesHaveTheirFormats) {
    const Regex secretFormat(u"^zed_eda_[0-9a-f]{64}$");
    const Regex hashFormat(u"^[0-9a-f]{64}$");
    const Regex idFormat(u"^ZIV-[0-9A-HJ-NP-Z]{4}-[0-9A-HJ-NP-Z]{4}-[0-9A-HJ-NP-Z]{4}$");
    QSet<QString> secrets;
    QSet<QChar> idCharacters;
    for (int i = 0; i < 200; ++i) {
        const QString secret = CompanionCrypto::generateSecureDeviceSecret();
        const QString hash = CompanionCrypto::fingerprintHash(u"machine", secret);
        const QString id = CompanionCrypto::deriveFormattedDeviceId(hash);
        ASSERT_TRUE(secretFormat.test(secret)) << secret.toStdString();
        ASSERT_TRUE(hashFormat.test(hash)) << hash.toStdString();
        ASSERT_TRUE(idFormat.test(id)) << id.toStdString();
        secrets.insert(secret);
        // Skips "ZIV-", whose letters are fixed and would count as drawn ones. The three groups of
        // four leave 12 characters per id, so 200 rounds give 2,400.
        for (QChar c : id.mid(4))
            if (c != QLatin1Char('-')) idCharacters.insert(c);
    }
    // The set drops duplicates, so a repeated secret would make it smaller than the number of
    // rounds.
    EXPECT_EQ(secrets.size(), 200);
    // 2,400 characters drawn from 34: a mapping that used only part of the alphabet would show here.
    EXPECT_EQ(idCharacters.size(), 34);
}

} // namespace
} // namespace nimbral
