/*
 * Checks XmltvChannelDescriptor: the lowercased search key, the name shown first, and reading from
 * and writing to JSON. Reading is tolerant, so the tests feed it numbers, nulls and wrong types
 * and expect texts or empty values instead of a failure.
 */
#include "domain/models/xmltv_channel_descriptor.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;

TEST(XmltvChannelDescriptorTest, SearchKeyAndPrimaryName) {
    const XmltvChannelDescriptor named(u"Sport.One"_qs, {u"Sport One"_qs, u"S1"_qs}, std::nullopt);
    // The key is the id followed by the names, joined with spaces and lowercased.
    EXPECT_EQ(named.searchKey(), u"sport.one sport one s1"_qs);
    EXPECT_EQ(named.primaryDisplayName(), u"Sport One"_qs);
    const XmltvChannelDescriptor bare(u"News.DE"_qs, {}, u"http://logo"_qs);
    EXPECT_EQ(bare.primaryDisplayName(), u"News.DE"_qs);
    // With no names the space after the id remains, so the key ends in a blank. Code that compares
    // whole keys has to expect it.
    EXPECT_EQ(bare.searchKey(), u"news.de "_qs);
}

TEST(XmltvChannelDescriptorTest, ReadsTextFormsAndDropsEmptyNames) {
    struct Case {
        const char *json;
        QString id;
        QStringList names;
        std::optional<QString> icon;
    };
    // Numbers are turned into text, while empty and null names are dropped, so five entries leave
    // three. A plain string in place of the name list counts as no names, and a missing id becomes
    // an empty one.
    const Case cases[] = {
        {R"({"id":"a","displayNames":["", 7, "Seven", null, 2.5],"iconUrl":"http://i"})",
         u"a"_qs,
         {u"7"_qs, u"Seven"_qs, u"2.5"_qs},
         u"http://i"_qs},
        {R"({"id":12,"displayNames":"One","iconUrl":null})", u"12"_qs, {}, std::nullopt},
        {R"({})", u""_qs, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const XmltvChannelDescriptor read = XmltvChannelDescriptor::fromJson(Json::parse(c.json));
        EXPECT_EQ(read.id(), c.id);
        EXPECT_EQ(read.displayNames(), c.names);
        EXPECT_EQ(read.iconUrl(), c.icon);
    }
    const XmltvChannelDescriptor original(u"a"_qs, {u"A"_qs, u"Ä"_qs}, std::nullopt);
    // Fixes the key order, writes a missing icon as null instead of leaving the key out, and keeps
    // "Ä" as plain UTF-8 without an escape.
    EXPECT_EQ(json::dump(original.toJson()), QByteArray(R"({"id":"a","displayNames":["A","Ä"],"iconUrl":null})"));
}

} // namespace
} // namespace nimbral
