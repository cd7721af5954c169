#include "core/json/json_streamed_members.h"

#include <QByteArray>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using nimbral::json::Json;
using nimbral::json::ParseOutcome;

constexpr std::array<std::string_view, 2> kKeys = {"a", "b"};

struct Split {
    ParseOutcome outcome = ParseOutcome::Broken;
    Json rest;
    std::array<std::vector<Json>, 2> elements;
};

Split streamed(const std::string &text) {
    Split split;
    split.outcome = nimbral::json::readWithStreamedMembers(
        text, kKeys, split.rest, [&](std::size_t k) { split.elements[k].clear(); },
        [&](std::size_t k, Json &element) { split.elements[k].push_back(std::move(element)); });
    return split;
}

// What parsing the whole text gives, split the same way: the reference the streamed read must match.
Split parsedThenSplit(const std::string &text) {
    Split split;
    const nimbral::json::ParseResult parsed = nimbral::json::parse(QByteArray::fromStdString(text));
    split.outcome = parsed.ok() ? ParseOutcome::Ok : ParseOutcome::Broken;
    if (!parsed.ok()) return split;
    split.rest = parsed.value;
    if (!split.rest.is_object()) return split;
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        const std::string key(kKeys[k]);
        if (!split.rest.contains(key)) continue;
        const Json list = split.rest[key];
        split.rest.erase(key);
        if (!list.is_array()) continue;
        for (const Json &element : list) {
            if (element.is_object()) split.elements[k].push_back(element);
        }
    }
    return split;
}

TEST(JsonStreamedMembersTest, SplitsEveryTextAsParsingTheWholeTextWould) {
    const std::vector<std::string> texts = {
        R"({"a":[{"x":1},{"y":[1,{"z":null}]}],"t":"k","b":[]})",
        R"({"t":1,"a":[1,"s",[{"x":1}],{"x":2},null,{}],"u":{"a":[{"deep":true}]}})", // only top-level keys stream
        R"({"a":{"x":[{"y":1}]},"b":"text","c":[{"kept":1}]})", // streamed members that are no list
        R"({"a":[{"first":1}],"t":2,"a":[{"second":2}]})",      // the last of a repeated key counts
        R"({"a":[{"first":1}],"a":7})",
        R"({"x":1,"x":2,"y":{"x":1,"x":[3]}})", // repeated keys of the rest
        R"({"a":[{"k":1,"k":2,"n":-0.5e3,"u":18446744073709551615,"s":"\u00e9\ud83d\ude00"}]})",
        R"([{"a":[{"x":1}]}])", // no object at the top
        R"("a")",
        R"({})",
        R"({"a":[{"x":1},{"x":2})",  // cut short inside a list
        R"({"a":[{"x":1}],"t":})",   // broken after a list
        R"({"a":[{"x":"\ud800"}]})", // unpaired surrogate escape
        R"({"a":[]} x)",
        "",
        "  ",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const Split expected = parsedThenSplit(text);
        const Split actual = streamed(text);
        ASSERT_EQ(actual.outcome, expected.outcome);
        if (expected.outcome != ParseOutcome::Ok) continue;
        EXPECT_EQ(actual.rest.dump(), expected.rest.dump());
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            ASSERT_EQ(actual.elements[k].size(), expected.elements[k].size());
            for (std::size_t i = 0; i < expected.elements[k].size(); ++i)
                EXPECT_EQ(actual.elements[k][i].dump(), expected.elements[k][i].dump());
        }
    }
}

TEST(JsonStreamedMembersTest, NestingDeeperThanTheLimitIsBrokenInsideAListToo) {
    const int depth = nimbral::json::kMaxNestingDepth;
    const std::string deep = R"({"a":[)" + std::string(static_cast<std::size_t>(depth), '[') +
                             std::string(static_cast<std::size_t>(depth), ']') + "]}";
    EXPECT_EQ(parsedThenSplit(deep).outcome, ParseOutcome::Broken);
    EXPECT_EQ(streamed(deep).outcome, ParseOutcome::Broken);
}

} // namespace
