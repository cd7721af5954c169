#include "core/json/json_streamed_members.h"

#include "core/json/flat_json.h"

#include <QByteArray>
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The objects handed over as texts, each read apart as the library cache reads them: the whole text counts only
// when every one of them reads.
Split streamedAsTexts(const std::string &text) {
    Split split;
    std::array<std::vector<std::string_view>, 2> texts;
    split.outcome = nimbral::json::readWithStreamedElementTexts(
        text, kKeys, split.rest, [&](std::size_t k) { texts[k].clear(); },
        [&](std::size_t k, std::string_view element) { texts[k].push_back(element); });
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        for (const std::string_view element : texts[k]) {
            nimbral::json::FlatJson flat;
            if (!flat.read(element, 2)) {
                split.outcome = ParseOutcome::Broken;
                continue;
            }
            // Read on its own, a text that reads two levels deep gives the value it stands for.
            split.elements[k].push_back(
                nimbral::json::parse(QByteArray(element.data(), qsizetype(element.size()))).value);
        }
    }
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
        // Where an object's end is found by matching brackets outside strings.
        R"({"a":[{"q":"\"}","e":"\\","b":"]}[{"},{"u":"\u007d\""}],"b":[{"h":{"x":{"y":[]}}}]})",
        R"({"a":[{"x":"\\"}],"b":[{"y":"\\\""}]})",
        R"({"a":[{"x":[}],"b":[]})", // brackets that do not pair
        R"({"a":[{"x":{]}]})",
        R"({"a":[{"x":"}"]})",       // the only closing bracket is in a string
        R"({"a":[{"x":"\"}]})",      // the closing quote is escaped
        R"({"a":[{"x":1}{"y":2}]})", // no comma between objects
        R"({"a":[{"x":1},]})",
        R"({"a":[{"x":1 2}]})",
        "{\"a\":[{\"x\":\"tab\tin\"}]}", // a raw control character inside a string
        R"({"a":[{"x":1}],"b":[{"y":)",
        R"({"a":[{"x":1}]}   )",
        std::string(R"({"a":[{"x":1}]})") + '\0' + "junk", // a NUL byte ends the input
        std::string(R"({"a":[{"x":1)") + '\0' + "}]}",
        std::string(R"({"a":[{"x":")") + '\0' + R"("}]})",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const Split expected = parsedThenSplit(text);
        for (const auto &[reader, actual] : {std::pair{"events", streamed(text)}, {"texts", streamedAsTexts(text)}}) {
            SCOPED_TRACE(reader);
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
}

TEST(JsonStreamedMembersTest, NestingDeeperThanTheLimitIsBrokenInsideAListToo) {
    const int depth = nimbral::json::kMaxNestingDepth;
    const std::string deep = R"({"a":[)" + std::string(static_cast<std::size_t>(depth), '[') +
                             std::string(static_cast<std::size_t>(depth), ']') + "]}";
    EXPECT_EQ(parsedThenSplit(deep).outcome, ParseOutcome::Broken);
    EXPECT_EQ(streamed(deep).outcome, ParseOutcome::Broken);
    EXPECT_EQ(streamedAsTexts(deep).outcome, ParseOutcome::Broken);
}

TEST(JsonStreamedMembersTest, AnObjectReadApartCountsTheNestingAroundIt) {
    // The top-level object, the list and the element take three levels.
    const auto inElement = [](int levels) {
        return R"({"a":[{"x":)" + std::string(static_cast<std::size_t>(levels), '[') +
               std::string(static_cast<std::size_t>(levels), ']') + "}]}";
    };
    const int limit = nimbral::json::kMaxNestingDepth;
    for (const auto &[levels, outcome] : {std::pair{limit - 3, ParseOutcome::Ok}, {limit - 2, ParseOutcome::Broken}}) {
        SCOPED_TRACE(levels);
        const std::string text = inElement(levels);
        ASSERT_EQ(parsedThenSplit(text).outcome, outcome);
        EXPECT_EQ(streamed(text).outcome, outcome);
        EXPECT_EQ(streamedAsTexts(text).outcome, outcome);
    }
}

} // namespace
