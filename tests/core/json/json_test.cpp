#include "core/json/json.h"

#include "core/async/operation_token.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace nimbral::json {
namespace {

QByteArray bytes(std::string_view s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

Json parsedOk(std::string_view text) {
    ParseResult result = parse(bytes(text));
    EXPECT_EQ(result.outcome, ParseOutcome::Ok) << text;
    return result.value;
}

TEST(JsonParse, TellsBlankOkAndBrokenApartForBytesAndText) {
    struct Case {
        std::string_view utf8;
        ParseOutcome expected;
    };
    const Case cases[] = {
        {"", ParseOutcome::Blank},
        {" \t\r\n", ParseOutcome::Blank},
        {"\xEF\xBB\xBF \xC2\xA0\xE3\x80\x80", ParseOutcome::Blank}, // U+FEFF, U+00A0, U+3000 are trimmed
        {"\xC2\x85", ParseOutcome::Blank},                          // U+0085 too
        {"5", ParseOutcome::Ok},
        {"null", ParseOutcome::Ok},
        {"\"x\"", ParseOutcome::Ok},
        {"[]", ParseOutcome::Ok},
        {" {\"a\":1} \n", ParseOutcome::Ok},
        {"\xEF\xBB\xBF{}", ParseOutcome::Ok}, // a leading byte-order mark is skipped
        {"{", ParseOutcome::Broken},
        {"{} x", ParseOutcome::Broken},
        {"nul", ParseOutcome::Broken},
        {"{'a':1}", ParseOutcome::Broken},
        {"\xC2\xA0{}", ParseOutcome::Broken},       // only JSON white space may surround a value
        {"\"\\ud800\"", ParseOutcome::Broken},      // the strict parser keeps refusing lone surrogates
        {"\"a\xFF\"", ParseOutcome::Broken},        // invalid UTF-8
        {"\"\xED\xA0\x80\"", ParseOutcome::Broken}, // an encoded surrogate is invalid UTF-8
        {"1e400", ParseOutcome::Broken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        const ParseResult fromBytes = parse(bytes(c.utf8));
        EXPECT_EQ(fromBytes.outcome, c.expected);
        if (c.expected != ParseOutcome::Ok) {
            EXPECT_TRUE(fromBytes.value.is_null());
        }
        // Text input sees the same outcome, except invalid UTF-8, which decoding already replaced.
        if (bytes(c.utf8).isValidUtf8()) {
            EXPECT_EQ(parse(QString::fromUtf8(bytes(c.utf8))).outcome, c.expected);
        }
    }
}

TEST(JsonParse, RepeatedKeyKeepsFirstPositionAndTakesLastValue) {
    EXPECT_EQ(dump(parsedOk(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
    // The same in an object large enough for its names to be indexed, repeated before and after that size.
    std::string many = R"({"a":0)";
    for (int i = 1; i < 40; ++i)
        many += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    many += R"(,"a":40,"m1":41})";
    const Json large = parsedOk(many);
    EXPECT_EQ(large.size(), 40u);
    EXPECT_EQ(large.begin().key(), "a");
    EXPECT_EQ(large.begin().value(), 40);
    EXPECT_EQ(std::next(large.begin()).value(), 41);
    EXPECT_EQ(dump(parsedOk(R"({"a":{"x":1},"b":[],"a":{"y":2}})")), R"({"a":{"y":2},"b":[]})");
    EXPECT_EQ(dump(parsedOk(R"([{"k":1,"k":"z"}])")), R"([{"k":"z"}])");
}

TEST(JsonParse, KeepsMemberOrderAndNumberKindsThroughARoundTrip) {
    const std::string_view text = R"({"b":1,"a":2.0,"z":[24.0,7.5,-3,1e2],"m":{"y":null,"x":true}})";
    EXPECT_EQ(dump(parsedOk(text)), R"({"b":1,"a":2.0,"z":[24.0,7.5,-3,100.0],"m":{"y":null,"x":true}})");
}

TEST(JsonParse, LenientParseReplacesUnpairedSurrogateEscapes) {
    struct Case {
        std::string_view utf8;
        QString expected; // the string value read back
    };
    const QString fffd(QChar(0xFFFD));
    const QString smiley = QString::fromUtf16(u"\U0001F600");
    const Case cases[] = {
        {R"("\ud800")", fffd},
        {R"("a\udc00b")", "a" + fffd + "b"},
        {R"("\uD83D\uDE00")", smiley},              // a real pair stays
        {R"("\ud83d\ud83d\ude00")", fffd + smiley}, // a high surrogate before a pair
        {R"("\udc00\ud800")", fffd + fffd},         // low then high is no pair
        {R"("\ud800\u0041")", fffd + "A"},
        {R"("\\ud800")", QStringLiteral("\\ud800")}, // an escaped backslash, not an escape
        {R"("\\\ud800")", "\\" + fffd},
        {"\"a\xFF"
         "b\"",
         "a" + fffd + "b"}, // invalid UTF-8 bytes become U+FFFD as well
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        const ParseResult fromBytes = parseLenient(bytes(c.utf8));
        ASSERT_EQ(fromBytes.outcome, ParseOutcome::Ok);
        EXPECT_EQ(readText(fromBytes.value), c.expected);
        const ParseResult fromText = parseLenient(QString::fromUtf8(bytes(c.utf8)));
        ASSERT_EQ(fromText.outcome, ParseOutcome::Ok);
        EXPECT_EQ(readText(fromText.value), c.expected);
    }
    EXPECT_EQ(parseLenient(QStringLiteral(" ")).outcome, ParseOutcome::Blank);
    // Escapes cut off at the end of the input stay broken.
    for (const std::string_view cut : {R"("\ud800\")", R"("\ud8)", R"("\)", R"(\u)", R"("\ud800\u)"}) {
        SCOPED_TRACE(std::string(cut));
        EXPECT_EQ(parseLenient(bytes(cut)).outcome, ParseOutcome::Broken);
    }
}

TEST(JsonParse, NestingBeyondTheLimitIsBrokenAndBracketsInStringsDoNotCount) {
    const auto nested = [](int depth, std::string_view inner = {}) {
        return QByteArray(depth, '[') + bytes(inner) + QByteArray(depth, ']');
    };
    struct Case {
        const char *name;
        QByteArray utf8;
        ParseOutcome expected;
    };
    const Case cases[] = {
        {"at the limit", nested(512), ParseOutcome::Ok},
        {"one past the limit", nested(513), ParseOutcome::Broken},
        {"objects count too", QByteArray("{\"a\":") + nested(512) + "}", ParseOutcome::Broken},
        {"far past the limit", nested(200000), ParseOutcome::Broken},
        {"unclosed and deep", QByteArray(200000, '['), ParseOutcome::Broken},
        {"brackets inside a string", nested(511, R"(["[[[[{{{{\"[[[[", "]]]"])"), ParseOutcome::Ok},
        {"escaped backslash ends the string", nested(510, R"(["\\", [1]])"), ParseOutcome::Ok},
        {"escaped backslash then a deep value", nested(510, R"(["\\", [[1]]])"), ParseOutcome::Broken},
        // The parser ends the text at a NUL, as the event reader of long lists does.
        {"deep brackets after a NUL", QByteArray("[1]\n") + QByteArray(1, '\0') + QByteArray(600, '['),
         ParseOutcome::Ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.utf8).outcome, c.expected);
        EXPECT_EQ(parseLenient(c.utf8).outcome, c.expected);
    }
}

// A reply of 300,000 members whose end is broken: read to its end it is Broken, so only a read that stopped
// throws. The read is asked whether to stop before it starts and as it goes, and stops at the first yes.
TEST(JsonParse, ALenientReadAsksWhetherToStopAsItGoesAndStopsAtTheFirstYes) {
    QByteArray huge = "{";
    for (int i = 0; i < 300'000; ++i)
        huge += "\"member" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    huge += "\"end\":";

    struct Case {
        const char *name;
        QByteArray utf8;
        int stopAt;                           // the question answered yes; 0 for never
        std::optional<ParseOutcome> expected; // none: stopped
        int askedAtLeast;
        int askedAtMost;
    };
    const Case cases[] = {
        {"read to its end", huge, 0, ParseOutcome::Broken, 100, 1'000'000},
        {"stopped while reading", huge, 10, std::nullopt, 10, 10},
        {"stopped before reading", bytes("{}"), 1, std::nullopt, 1, 1},
        {"a small text read whole", bytes(R"({"a":[1,{"b":2}]})"), 0, ParseOutcome::Ok, 1, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const StopRequested stopRequested = [&asked, &c] { return ++asked == c.stopAt; };
        for (const bool asText : {false, true}) {
            asked = 0;
            try {
                const ParseOutcome outcome = asText ? parseLenient(QString::fromUtf8(c.utf8), stopRequested).outcome
                                                    : parseLenient(c.utf8, stopRequested).outcome;
                EXPECT_EQ(outcome, c.expected);
            } catch (const OperationCanceledException &) {
                EXPECT_FALSE(c.expected.has_value());
            }
            EXPECT_GE(asked, c.askedAtLeast);
            EXPECT_LE(asked, c.askedAtMost);
        }
    }
}

TEST(JsonReaders, ReadScalarsByKindAndNeverThrow) {
    struct Case {
        std::string_view json;
        std::optional<int64_t> strict;
        std::optional<int64_t> truncated;
        std::optional<double> real;
        std::optional<bool> boolean;
        std::optional<QString> text;
        std::optional<QString> form;
    };
    const int64_t maxInt = std::numeric_limits<int64_t>::max();
    const int64_t minInt = std::numeric_limits<int64_t>::min();
    const Case cases[] = {
        {"2", 2, 2, 2.0, {}, {}, "2"},
        {"-7", -7, -7, -7.0, {}, {}, "-7"},
        {"2.0", {}, 2, 2.0, {}, {}, "2.0"},
        {"-7.5", {}, -7, -7.5, {}, {}, "-7.5"},
        {"1e2", {}, 100, 100.0, {}, {}, "100.0"},
        {"0.000001", {}, 0, 0.000001, {}, {}, "0.000001"},
        {"9223372036854775807", maxInt, maxInt, 9223372036854775807.0, {}, {}, "9223372036854775807"},
        {"-9223372036854775808", minInt, minInt, -9223372036854775808.0, {}, {}, "-9223372036854775808"},
        // Beyond int64_t a number is a double.
        {"9223372036854775808", {}, {}, 9223372036854775808.0, {}, {}, "9223372036854776000.0"},
        {"18446744073709551616", {}, {}, 18446744073709551616.0, {}, {}, "18446744073709552000.0"},
        {"1e300", {}, {}, 1e300, {}, {}, "1e+300"},
        {"true", {}, {}, {}, true, {}, "true"},
        {"false", {}, {}, {}, false, {}, "false"},
        {"\"12\"", {}, {}, {}, {}, "12", "12"},
        {"\"\"", {}, {}, {}, {}, "", ""},
        {"\"caf\xC3\xA9\"", {}, {}, {}, {}, QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9")},
        {"null", {}, {}, {}, {}, {}, {}},
        {"[1]", {}, {}, {}, {}, {}, {}},
        {"{\"a\":1}", {}, {}, {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.json));
        const Json value = parsedOk(c.json);
        EXPECT_EQ(readInt64Strict(value), c.strict);
        EXPECT_EQ(readInt64Truncated(value), c.truncated);
        EXPECT_EQ(readDouble(value), c.real);
        EXPECT_EQ(readBool(value), c.boolean);
        EXPECT_EQ(readText(value), c.text);
        EXPECT_EQ(textForm(value), c.form);
    }
}

TEST(JsonReaders, MembersAreFoundWithoutInsertingAndWrongKindsGiveNone) {
    struct Case {
        std::string_view json;
        bool hasMember;
        bool memberIsObject;
        bool memberIsArray;
    };
    const Case cases[] = {
        {"5", false, false, false},
        {"null", false, false, false},
        {"\"k\"", false, false, false},
        {"[\"k\"]", false, false, false},
        {"{}", false, false, false},
        {R"({"K":1})", false, false, false}, // keys match exactly
        {R"({"k":null})", true, false, false},
        {R"({"k":[1]})", true, false, true},
        {R"({"k":{"v":1}})", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.json));
        const Json value = parsedOk(c.json);
        const QByteArray before = dump(value);
        EXPECT_EQ(member(value, "k") != nullptr, c.hasMember);
        EXPECT_EQ(readObject(value, "k") != nullptr, c.memberIsObject);
        EXPECT_EQ(readArray(value, "k") != nullptr, c.memberIsArray);
        EXPECT_EQ(readText(value, "k"), std::nullopt);
        EXPECT_EQ(textForm(value, "k"), std::nullopt);
        EXPECT_EQ(readInt64Strict(value, "k"), std::nullopt);
        EXPECT_EQ(readInt64Truncated(value, "k"), std::nullopt);
        EXPECT_EQ(readDouble(value, "k"), std::nullopt);
        EXPECT_EQ(readBool(value, "k"), std::nullopt);
        EXPECT_EQ(dump(value), before);
    }

    const Json record = parsedOk(R"({"name":"A","id":12,"rate":2.0,"on":true,"sub":{"x":1},"list":[]})");
    EXPECT_EQ(readText(record, "name"), QStringLiteral("A"));
    EXPECT_EQ(textForm(record, "id"), QStringLiteral("12"));
    EXPECT_EQ(readInt64Strict(record, "id"), 12);
    EXPECT_EQ(readInt64Strict(record, "rate"), std::nullopt);
    EXPECT_EQ(readInt64Truncated(record, "rate"), 2);
    EXPECT_EQ(readDouble(record, "id"), 12.0);
    EXPECT_EQ(readBool(record, "on"), true);
    EXPECT_EQ(readInt64Strict(*readObject(record, "sub"), "x"), 1);
    EXPECT_TRUE(readArray(record, "list")->empty());
}

TEST(JsonWrite, PinsPersistedFormsAndReplacesLoneSurrogates) {
    Json object = Json::object();
    object["subtitleFontSize"] = 24.0;
    object["rating"] = 7.5;
    object["count"] = int64_t{9007199254740993}; // not representable as a double
    object["name"] = fromText(u"a\xD800"
                              "b");
    object["missing"] = fromOptionalText(std::nullopt);
    object["present"] = fromOptionalText(QStringLiteral("x\"y"));
    object[keyOf(QString::fromUtf8("cl\xC3\xA9"))] = Json::array({0.1, -0.0, 1.0});
    const QByteArray expected = "{\"subtitleFontSize\":24.0,\"rating\":7.5,\"count\":9007199254740993,"
                                "\"name\":\"a\xEF\xBF\xBD"
                                "b\",\"missing\":null,\"present\":\"x\\\"y\","
                                "\"cl\xC3\xA9\":[0.1,-0.0,1.0]}";
    EXPECT_EQ(dump(object), expected);

    const Json back = parse(dump(object)).value;
    EXPECT_EQ(dump(back), expected);
    EXPECT_EQ(readInt64Strict(back, "count"), 9007199254740993);
    EXPECT_EQ(keyText(back.items().begin().key()), QStringLiteral("subtitleFontSize"));
    EXPECT_EQ(keyText(std::prev(back.end()).key()), QString::fromUtf8("cl\xC3\xA9"));

    EXPECT_EQ(dumpIndented(parsedOk(R"({"a":[1]})")), "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(JsonWrite, DumpNeverThrowsOnRawInvalidUtf8) {
    const Json raw = std::string("a\xFF");
    EXPECT_EQ(dump(raw), "\"a\xEF\xBF\xBD\"");
}

} // namespace
} // namespace nimbral::json
