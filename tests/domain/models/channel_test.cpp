#include "domain/models/channel.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::utf8;

Channel makeChannel(const QString &name, const QString &group, std::optional<QString> tvgId) {
    Channel::Fields fields;
    fields.id = QStringLiteral("c1");
    fields.number = 1;
    fields.name = name;
    fields.streamUrl = QStringLiteral("http://example.test/1.ts");
    fields.group = group;
    fields.tvgId = std::move(tvgId);
    return Channel(std::move(fields));
}

TEST(ChannelTest, SearchTextAddsTheGuideIdOnlyWhenThereIsOne) {
    struct Case {
        std::optional<QString> tvgId;
        const char *expected;
    };
    const Case cases[] = {
        {QStringLiteral("City.News"), "city news local city.news"},
        {std::nullopt, "city news local"},
        {QString(), "city news local"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const Channel channel = makeChannel(QStringLiteral("City News"), QStringLiteral("Local"), c.tvgId);
        EXPECT_EQ(utf8(channel.searchText()), c.expected);
        EXPECT_EQ(utf8(channel.normalizedName()), "city news");
    }
}

TEST(ChannelTest, BuildMonogram) {
    struct Case {
        const char16_t *text;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"City News", u"CN"},          {u"news", u"NE"},       {u"x", u"X"}, {u"   ", u"TV"}, {u"", u"TV"},
        {u"\uFEFF\u00A0", u"TV"},                       // every trim-set unit counts as white space
        {u"Sky_Sports|HD", u"SS"},      {u"-x", u"-X"}, // one piece remains: the first two units of the trimmed text
        {u"  bbc: one ", u"BO"},        {u"a\u3000b", u"AB"},   // ideographic space splits words
        {u"stra\u00DFe", u"ST"},        {u"\u00DFx y", u"SSY"}, // upper-casing may lengthen the text
        {u"\U0001F600 tv", u"\xD83DT"},                         // code units: half of a surrogate pair is kept
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(utf8(text));
        EXPECT_EQ(Channel::buildMonogram(text), QString::fromUtf16(c.expected));
    }
}

TEST(ChannelTest, MonogramFollowsTheName) {
    EXPECT_EQ(utf8(makeChannel(QStringLiteral("Sky_Sports|HD"), QString(), std::nullopt).monogram()), "SS");
}

} // namespace
} // namespace nimbral
