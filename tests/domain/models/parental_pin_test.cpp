/*
 * Checks how a parental PIN is turned into a stored verifier and checked again. The stored text is
 * either a verifier of four parts joined by "$" (scheme, iterations, base64 salt and base64 key)
 * or plain digits from older data, and both must verify. The tests cover making verifiers,
 * refusing malformed ones, and turning plain digits into verifiers for saving. The last two
 * compare the key derivation with Qt's PBKDF2, so that verifiers made by either stay usable.
 */
#include "domain/models/parental_pin.h"

#include "domain/models/parental_control_policy.h"
#include "support/qstring_print.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ParentalPinTest, AVerifierNeverShowsOrLooksLikeThePin) {
    const QString first = ParentalPin::hash(u" 1234 ");
    const QString second = ParentalPin::hash(u"1234");

    EXPECT_FALSE(first.contains(u"1234"_qs)) << first.toStdString();
    // One stored field can hold either form, so a verifier must not pass for plain digits.
    EXPECT_FALSE(ParentalControlPolicy::isValidPinFormat(first));
    EXPECT_TRUE(first.startsWith(u"pbkdf2-sha256$"));
    EXPECT_NE(first, second); // a fresh salt every time
    EXPECT_TRUE(ParentalPin::isHashed(first));
    EXPECT_TRUE(ParentalPin::isConfigured(first));
}

TEST(ParentalPinTest, VerifiesTheTrimmedEntryAgainstVerifiersAndOlderPlainDigits) {
    const QString verifier = ParentalPin::hash(u"2580");
    struct Case {
        const char *name;
        QString stored;
        const char16_t *entered;
        bool expected;
    };
    // Equal text is not enough for a plain value: "abcd" against "abcd" fails because it is not a
    // PIN. Only the entry's surrounding whitespace is forgiven, so "25800" does not match by its
    // first four digits.
    const Case cases[] = {
        {"verifier, right pin", verifier, u"2580", true},
        {"verifier, padded entry", verifier, u"  2580\t", true},
        {"verifier, wrong pin", verifier, u"2581", false},
        {"verifier, longer pin", verifier, u"25800", false},
        {"plain, right pin", u"2580"_qs, u"2580", true},
        {"plain, wrong pin", u"2580"_qs, u"0852", false},
        {"plain, not a pin format", u"abcd"_qs, u"abcd", false},
        {"nothing stored", u""_qs, u"2580", false},
        {"empty entry", verifier, u"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParentalPin::verify(c.stored, QString::fromUtf16(c.entered)), c.expected);
    }
}

TEST(ParentalPinTest, OnlyWellFormedVerifiersCount) {
    const QStringList parts = ParentalPin::hash(u"1357").split(u'$');
    // Has to stop the test on failure, because the rows below index parts 1 to 3.
    ASSERT_EQ(parts.size(), 4);
    auto join = [](const QStringList &pieces) { return pieces.join(u'$'); };
    struct Case {
        const char *name;
        QString stored;
        bool configured;
    };
    // Each damaged verifier differs from the valid one in a single part, so a row can fail only
    // because of that part. "AAAA" is valid base64 but decodes to three bytes, far short of the 32
    // of a key.
    const Case cases[] = {
        {"valid", join(parts), true},
        {"other scheme", join({u"bcrypt"_qs, parts[1], parts[2], parts[3]}), false},
        {"iterations not a number", join({parts[0], u"many"_qs, parts[2], parts[3]}), false},
        {"zero iterations", join({parts[0], u"0"_qs, parts[2], parts[3]}), false},
        // A crafted file must not stall verification.
        {"iterations beyond the cap", join({parts[0], u"2000000000"_qs, parts[2], parts[3]}), false},
        {"salt not base64", join({parts[0], parts[1], u"***"_qs, parts[3]}), false},
        {"short key", join({parts[0], parts[1], parts[2], u"AAAA"_qs}), false},
        {"missing part", join({parts[0], parts[1], parts[2]}), false},
        {"plain pin", u"12345678"_qs, true},
        {"plain too short", u"123"_qs, false},
        {"empty", u""_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParentalPin::isConfigured(c.stored), c.configured);
    }
}

TEST(ParentalPinTest, PersistedFormHashesPlainDigitsAndDropsAnythingElse) {
    const QString verifier = ParentalPin::hash(u"9999");
    // Hashing a verifier again would produce one for the verifier's own text, and the real PIN
    // would no longer match.
    EXPECT_EQ(ParentalPin::persistedForm(verifier), verifier);
    EXPECT_EQ(ParentalPin::persistedForm(u""), u""_qs);
    EXPECT_EQ(ParentalPin::persistedForm(u"not a pin"), u""_qs);

    const QString hashedPlain = ParentalPin::persistedForm(u"4444");
    EXPECT_TRUE(ParentalPin::isHashed(hashedPlain));
    // The salt is fresh each time, so the result cannot be compared with a fixed string and is
    // checked by verifying.
    EXPECT_TRUE(ParentalPin::verify(hashedPlain, u"4444"));
}

// Verifiers stored before the derivation moved to libcrypto were made by Qt's PBKDF2; both must give the
// same bytes, or those PINs would stop checking.
TEST(ParentalPinTest, DerivesTheSameKeysAsQtsPbkdf2) {
    struct Case {
        const char16_t *pin;
        QByteArray salt;
        int iterations;
    };
    // The salt of four zero bytes needs its explicit length, since a plain C string would end at
    // the first zero. In the last row six UTF-16 units become nine bytes of UTF-8, so hashing any
    // other encoding of the PIN would show.
    const Case cases[] = {
        {u"1234", QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"), 1},
        {u"12345678", QByteArray::fromHex("ffffffffffffffffffffffffffffffff"), 2},
        {u"0000", QByteArray("\0\0\0\0", 4), 1000},
        {u"9876", QByteArray::fromHex("8d2a7f3b41c6e905a1b3c4d5e6f70812"), ParentalPin::kIterations},
        {u"", QByteArray("salt"), 4096},
        {u"p\u00e4ss \u4e2d", QByteArray("a longer salt than sixteen bytes"), 17}, // UTF-8, several bytes a unit
    };
    for (const Case &c : cases) {
        const QString pin = QString::fromUtf16(c.pin);
        SCOPED_TRACE(pin.toStdString() + " x" + std::to_string(c.iterations));
        const QByteArray expected =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), c.salt, c.iterations, 32);
        // Compared as hex so that a failure prints readable text.
        EXPECT_EQ(ParentalPin::deriveKey(pin, c.salt, c.iterations).toHex(), expected.toHex());
    }
}

TEST(ParentalPinTest, AVerifierMadeWithQtsPbkdf2StillChecks) {
    const QByteArray salt = QByteArray::fromHex("5f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "4821", salt, ParentalPin::kIterations, 32);
    // Put together by hand rather than with hash(), so this also fixes the stored layout: a
    // changed separator, order or encoding would fail here. Base64 contains no "$", so the text
    // still splits into four parts.
    const QString stored = u"pbkdf2-sha256$%1$%2$%3"_qs.arg(ParentalPin::kIterations)
                               .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    ASSERT_TRUE(ParentalPin::isHashed(stored));
    EXPECT_TRUE(ParentalPin::verify(stored, u" 4821 "));
    EXPECT_FALSE(ParentalPin::verify(stored, u"4822"));
}

} // namespace
} // namespace nimbral
