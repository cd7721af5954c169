/*
 * Checks that the flat form of a JSON text answers as the parsed tree does. Both forms of a value
 * are written to a string by parallel overloads, so one comparison covers the scalar answers, the
 * member order and the nesting. Texts the tree parser accepts must give equal strings and equal
 * lookups. Texts it refuses must be refused here too, with no member of an earlier read left
 * behind.
 */
#include "core/json/flat_json.h"

#include "core/json/json.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace flat_json_test {
namespace {

using nimbral::json::FlatJson;
using nimbral::json::Json;

// Every answer the readers give for one value, in one line, from either form of it.
std::string answers(const std::optional<QString> &text, const std::optional<QString> &form,
                    const std::optional<int64_t> &number, const std::optional<bool> &flag) {
    // A missing answer prints as "-", so a reader that gives nothing differs from one that gives
    // zero or false: "int=-" against "int=0".
    return (text ? "text=" + text->toStdString() : std::string("text=-")) +
           (form ? " form=" + form->toStdString() : std::string(" form=-")) +
           (number ? " int=" + std::to_string(*number) : std::string(" int=-")) +
           (flag ? (*flag ? " bool=true" : " bool=false") : " bool=-");
}

std::string answersOf(const Json &value) {
    return answers(nimbral::json::readText(value), nimbral::json::textForm(value),
                   nimbral::json::readInt64Truncated(value), nimbral::json::readBool(value));
}

std::string answersOf(const FlatJson::Value &value) {
    return answers(value.readText(), value.textForm(), value.readInt64Truncated(), value.readBool());
}

// The members in the order the readers see them, each with its answers; nested objects and arrays in full.
std::string describe(const Json &value) {
    std::string out = answersOf(value);
    // A container prints its own scalar answers first, so what the readers say about an object or
    // array itself is compared too.
    if (value.is_object()) {
        out += " {";
        for (const auto &[name, member] : value.items())
            out += name + ": " + describe(member) + "; ";
        out += "}";
    } else if (value.is_array()) {
        out += " [";
        for (const Json &element : value)
            out += describe(element) + "; ";
        out += "]";
    }
    return out;
}

// The layout must match the tree overload to the last separator, because the test compares the two
// strings. Each call has its own string, which the callbacks append to in the order they are
// called.
std::string describe(const FlatJson::Value &value) {
    std::string out = answersOf(value);
    if (value.isObject()) {
        out += " {";
        value.forEachMember([&out](std::string_view name, const FlatJson::Value &member) {
            out += std::string(name) + ": " + describe(member) + "; ";
        });
        out += "}";
    } else if (value.isArray()) {
        out += " [";
        value.forEachElement([&out](const FlatJson::Value &element) { out += describe(element) + "; "; });
        out += "]";
    }
    return out;
}

// Forty names met twice each, the second time in another order, among a hundred members: more than a handful,
// so that names are found through an index.
std::string manyMembers() {
    std::string text = "{";
    for (int i = 0; i < 100; ++i) {
        // Positions 0 to 39 give k0 to k39, 40 to 79 run back from k39 to k0, and 80 to 99 give
        // k80 to k99. That leaves 60 distinct names; k7 stands at position 7 but must answer 72,
        // its value at the second meeting.
        const int name = i < 40 ? i : i < 80 ? 79 - i : i;
        text += (i == 0 ? "\"k" : ",\"k") + std::to_string(name) + "\":" + std::to_string(i);
    }
    return text + "}";
}

TEST(FlatJsonTest, ReadsWhatParseReadsAndAnswersAsTheTreeReadersDo) {
    // 18446744073709551615 and 1e300 lie outside int64, and 7.9 and -7.9 show which way truncation
    // goes, so integer answers are compared where conversions could differ.
    const std::vector<std::string> texts = {
        R"({"s":"text","e":"","i":-42,"u":42,"big":18446744073709551615,"f":7.9,"g":-7.9,"h":2.0,"x":1e300,)"
        R"("tiny":1e-400,"t":true,"n":null,"o":{"a":1},"a":[1,"b",null]})",
        // A repeated key keeps its first place and takes the last value, at any depth.
        R"({"k":1,"other":2,"k":"last","h":{"X":"a","Y":"b","X":null},"h":{"Z":{"deep":[{"k":1,"k":2}]}}})",
        R"({"esc":"q\" b\\ s\/ \b\f\n\r\t \u00e9 \ud83d\ude00 \u0000","":"empty name","\u00e9":"escaped name"})",
        R"( { "spaced" : [ { } , [ ] ] } )",
        R"([{"top":"array"},3])",
        R"("scalar")",
        "-0.0",
        manyMembers(),
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const nimbral::json::ParseResult parsed = nimbral::json::parse(QByteArray::fromStdString(text));
        ASSERT_TRUE(parsed.ok());
        FlatJson flat;
        ASSERT_TRUE(flat.read(text));
        EXPECT_EQ(describe(flat.root()), describe(parsed.value));
        // A lookup finds what find() finds.
        for (const char *key : {"k", "h", "s", "missing", "esc", "", "k7", "k99"}) {
            SCOPED_TRACE(key);
            const Json *expected = nimbral::json::member(parsed.value, key);
            const std::optional<FlatJson::Value> actual = flat.root().member(key);
            // Stops the test on a mismatch, since the comparison below dereferences the flat value
            // whenever the tree has the member.
            ASSERT_EQ(actual.has_value(), expected != nullptr);
            if (expected) {
                EXPECT_EQ(describe(*actual), describe(*expected));
            }
        }
    }
}

TEST(FlatJsonTest, RefusesWhatParseRefusesAndKeepsNothingOfIt) {
    const std::vector<std::string> texts = {
        R"({"a":1)",      R"({"a":1,})",       R"({"a" 1})",
        R"({"a":"\x"})",  R"({"a":"\ud800"})", R"({"a":01})",
        R"({"a":1e999})", R"({"a":tru})",      "{\"a\":\"tab\there\"}",
        R"({"a":1} 2)",   R"({"a":[}]})",      "",
    };
    // One object serves all the texts, so it also has to read a good text again after each
    // refusal.
    FlatJson flat;
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(nimbral::json::parse(QByteArray::fromStdString(text)).ok());
        // Puts a member "a" in place first; if the refused read left the old content, the lookup
        // below would find it.
        ASSERT_TRUE(flat.read(R"({"a":1})"));
        EXPECT_FALSE(flat.read(text));
        EXPECT_FALSE(flat.root().member("a").has_value());
    }
}

TEST(FlatJsonTest, CountsTheNestingItSitsIn) {
    const int limit = nimbral::json::kMaxNestingDepth;
    const std::string nested = std::string(10, '[') + std::string(10, ']');
    FlatJson flat;
    // Ten levels inside limit - 10 reach the limit exactly and pass; inside limit - 9 they make
    // limit + 1 and are refused.
    EXPECT_TRUE(flat.read(nested, limit - 10));
    EXPECT_FALSE(flat.read(nested, limit - 9));
}

} // namespace
} // namespace flat_json_test
