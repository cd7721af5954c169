#include "infrastructure/playlist/stable_content_hash.h"

#include <gtest/gtest.h>

using nimbral::StableContentHash;

TEST(StableContentHash, MatchesHandDerivedValues) {
    // "a": 0xcbf29ce484222325 ^ 0x61 = 0xcbf29ce484222344; times 0x100000001b3 modulo 2^64 is
    // (h << 40) + h * 0x1b3 = 0x2223440000000000 + 0x8d40984c8601ec8c = 0xaf63dc4c8601ec8c, whose top
    // bit is set and cleared.
    EXPECT_EQ(StableContentHash::hexOf(u"a"), QStringLiteral("2f63dc4c8601ec8c"));
    // Each UTF-16 unit is one step, so a non-BMP character is two steps (0xd83d, 0xde00).
    EXPECT_EQ(StableContentHash::hexOf(u"\U0001F600"), QStringLiteral("65e45a0a241b88d8"));
    // Nothing fed: the offset basis as it is, top bit included.
    EXPECT_EQ(StableContentHash::hexOf(u""), QStringLiteral("cbf29ce484222325"));
}

TEST(StableContentHash, FeedingPartsEqualsHashingTheJoinedText) {
    StableContentHash parts;
    parts.add(u"tv").add(u'|').add(u"News").add(u'|').add(u"http://h/1.ts");
    EXPECT_EQ(parts.hex(), StableContentHash::hexOf(u"tv|News|http://h/1.ts"));
    EXPECT_EQ(parts.hexWithPrefix(u"ch_"), QStringLiteral("ch_045546b0fd7013c9"));
    EXPECT_EQ(parts.value() >> 63, 0u);
}

TEST(StableContentHash, PadsWithLeadingZeros) {
    EXPECT_EQ(StableContentHash::hexOf(u"ch"), QStringLiteral("08a25607b54a22ae"));
}
