#include "application/direct_stream_channel.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(DirectStreamChannel, IsBuiltFromTheTrimmedAddress) {
    struct Case {
        const char *name;
        QString address;
        std::optional<QString> title;
        QString group;
        QString expectedName;
        QString expectedUrl;
    };
    const Case cases[] = {
        {"no title: named after the host", "  http://example.com/live.ts\t", std::nullopt, "Direct Stream Test",
         "Direct Stream (HTTP • example.com (MPEG-TS))", "http://example.com/live.ts"},
        {"blank title counts as none", "http://example.com/live.ts", QString(" \u00A0 "), "Direct Stream Test",
         "Direct Stream (HTTP • example.com (MPEG-TS))", "http://example.com/live.ts"},
        {"a title is trimmed", "http://example.com/live.ts", QString("  My feed "), "Tests", "My feed",
         "http://example.com/live.ts"},
        {"no scheme still gets a channel; the engine rejects it", " example.com/live.ts ", std::nullopt,
         "Direct Stream Test", "Direct Stream (Local / Custom Source)", "example.com/live.ts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelPtr channel = directStreamChannel(c.address, c.title, c.group);
        EXPECT_EQ(channel->name(), c.expectedName);
        EXPECT_EQ(channel->streamUrl(), c.expectedUrl);
        EXPECT_EQ(channel->group(), c.group);
        EXPECT_EQ(channel->number(), 0);
        EXPECT_TRUE(channel->httpHeaders().empty());
    }
}

// The ids are kept among the recent channels, so they must come out the same in every process: FNV-1a over
// UTF-16 units with the top bit cleared, worked out independently of the code under test.
TEST(DirectStreamChannel, TheIdIsTheSameInEveryRun) {
    struct Case {
        QString address;
        const char *expectedId;
    };
    const Case cases[] = {
        {"http://example.com/live.ts", "direct_6961958110875563102"},
        {" \thttp://example.com/live.ts \n", "direct_6961958110875563102"},
        {"http://127.0.0.1:8080/tv/News One.m3u8?token=abc", "direct_5518906140776883927"},
        {QString::fromUtf8("été"), "direct_32088265991758331"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(directStreamChannel(c.address, std::nullopt, "g")->id(), QString::fromLatin1(c.expectedId));
    }
}

} // namespace
} // namespace nimbral
