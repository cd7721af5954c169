/*
 * Runs tables of inputs through two percent encoders and two decoders. In these tables the
 * encoders part ways over the space and the marks !*'(), and both escape the UTF-8 bytes of the
 * text. The strict decoder returns no value for input it cannot read in full, while the lenient
 * one leaves broken escapes as written and puts U+FFFD where the escaped bytes are not valid
 * UTF-8. The last test chains encoder and decoder, so a change to one side that the other does not
 * follow fails there.
 */
#include "core/text/percent_codec.h"

#include <gtest/gtest.h>

#include "support/utf16_units.h"

using namespace nimbral::text;
using nimbral::testing::units;

TEST(PercentEncode, QueryAndUriComponentForms) {
    struct Case {
        const char *name;
        QString input;
        const char *query;
        const char *component;
    };
    // A lone 0xD800 has no UTF-8 form, so it is encoded as U+FFFD, whose bytes EF BF BD give
    // %EF%BF%BD. The pair D83D DE00 is one code point and gives four escapes.
    const Case cases[] = {
        {"mixed", QStringLiteral("a b&c=d/é"), "a+b%26c%3Dd%2F%C3%A9", "a%20b%26c%3Dd%2F%C3%A9"},
        {"unreserved kept", QStringLiteral("AZaz09-._~"), "AZaz09-._~", "AZaz09-._~"},
        {"component marks", QStringLiteral("!*'()"), "%21%2A%27%28%29", "!*'()"},
        {"reserved", QStringLiteral(":/?#[]@+$,;%"), "%3A%2F%3F%23%5B%5D%40%2B%24%2C%3B%25",
         "%3A%2F%3F%23%5B%5D%40%2B%24%2C%3B%25"},
        {"control", QStringLiteral("\n"), "%0A", "%0A"},
        {"non-bmp", units({0xD83D, 0xDE00}), "%F0%9F%98%80", "%F0%9F%98%80"},
        {"lone surrogate", units({'a', 0xD800}), "a%EF%BF%BD", "a%EF%BF%BD"},
        {"empty", QString(), "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeQueryComponent(c.input), QString::fromLatin1(c.query));
        EXPECT_EQ(encodeComponent(c.input), QString::fromLatin1(c.component));
    }
}

TEST(PercentDecode, StrictFailsOnAnythingNotCleanUtf8Escapes) {
    struct Case {
        const char *name;
        QString input;
        std::optional<QString> expected;
    };
    // Good hex is not enough: %C0%AF unescapes to an overlong "/", so the bytes must pass a UTF-8
    // check as well.
    const Case cases[] = {
        {"plain", QStringLiteral("abc"), QStringLiteral("abc")},
        {"plus stays", QStringLiteral("a+b"), QStringLiteral("a+b")},
        {"escapes any case", QStringLiteral("%c3%A9%20%2B"), QStringLiteral("é +")},
        {"four-byte", QStringLiteral("%F0%9F%98%80"), units({0xD83D, 0xDE00})},
        {"empty", QString(), QString()},
        {"bad hex", QStringLiteral("%zz"), std::nullopt},
        {"one hex digit", QStringLiteral("%4"), std::nullopt},
        {"percent at end", QStringLiteral("a%"), std::nullopt},
        {"non-ascii input", QStringLiteral("é"), std::nullopt},
        {"cut utf-8", QStringLiteral("%C3"), std::nullopt},
        {"overlong", QStringLiteral("%C0%AF"), std::nullopt},
        {"encoded surrogate", QStringLiteral("%ED%A0%80"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(percentDecodeStrict(c.input), c.expected);
    }
}

TEST(PercentDecode, LenientKeepsWhatItCannotDecode) {
    const QString replacement(QChar(QChar::ReplacementCharacter));
    struct Case {
        const char *name;
        QString input;
        bool plusAsSpace;
        QString expected;
    };
    // In %C3x%A9 the x parts two bytes that would be é side by side, so each becomes its own
    // U+FFFD.
    const Case cases[] = {
        {"escapes", QStringLiteral("a%20b%C3%A9"), false, QStringLiteral("a bé")},
        {"plus kept", QStringLiteral("a+b"), false, QStringLiteral("a+b")},
        {"plus as space", QStringLiteral("a+b%2B"), true, QStringLiteral("a b+")},
        {"bad escape as written", QStringLiteral("%zz%4%"), false, QStringLiteral("%zz%4%")},
        {"non-ascii kept", QStringLiteral("é%20ü"), false, QStringLiteral("é ü")},
        {"non-bmp kept", units({0xD83D, 0xDE00, '%', '2', '1'}), false, units({0xD83D, 0xDE00, '!'})},
        {"cut utf-8", QStringLiteral("a%C3"), false, QStringLiteral("a") + replacement},
        {"escape split by text", QStringLiteral("%C3x%A9"), false, replacement + QStringLiteral("x") + replacement},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(percentDecodeLenient(c.input, c.plusAsSpace), c.expected);
    }
}

TEST(PercentDecode, DecodingUndoesEncoding) {
    const QString samples[] = {QStringLiteral("a b&c=d/é"), QStringLiteral("!*'() ~+%"), units({0xD83D, 0xDE00})};
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.toStdString());
        EXPECT_EQ(percentDecodeStrict(encodeComponent(sample)), sample);
        // The flag must be true because the query form writes a space as "+"; a real plus was
        // written as %2B and so comes back as a plus.
        EXPECT_EQ(percentDecodeLenient(encodeQueryComponent(sample), true), sample);
    }
}
