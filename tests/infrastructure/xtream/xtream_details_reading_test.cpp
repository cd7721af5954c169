/*
 * Checks the helpers that read loosely typed Xtream replies: choosing the first usable key,
 * writing a JSON value as text, reading integers and preparing a raw body. Each test passes
 * literal input straight to a helper and shares no state with the others.
 */
#include <gtest/gtest.h>

#include "infrastructure/xtream/xtream_details_reading.h"
#include "support/qstring_print.h"

#include <QByteArray>
#include <optional>

using namespace Qt::StringLiterals;

namespace nimbral {
namespace {

using namespace xtream_reading;

json::Json jsonOf(const char *text) {
    return json::parse(QByteArray(text)).value;
}

TEST(XtreamReplyReadingTest, WritesTheTextOfAnyValue) {
    struct Case {
        const char *value;
        std::optional<QString> text;
    };
    // Only the outermost text is trimmed: " padded " loses its spaces, while " x " inside the
    // object keeps them. Nested texts lose their quotes, and keys stay in written order.
    const Case cases[] = {
        {R"(" padded ")", u"padded"_s},
        {"42", u"42"_s},
        {"-7", u"-7"_s},
        {"8.0", u"8.0"_s},
        {"7.5", u"7.5"_s},
        {"18446744073709551615", u"18446744073709552000.0"_s}, // beyond int64_t: a double
        {"true", u"true"_s},
        {R"(["a", 1, null, [2.0], {"k": false}])", u"[a, 1, null, [2.0], {k: false}]"_s},
        {R"({"b": " x ", "a": []})", u"{b:  x , a: []}"_s},
        {"null", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const json::Json value = jsonOf(c.value);
        EXPECT_EQ(valueText(&value), c.text);
    }
    EXPECT_EQ(valueText(nullptr), std::nullopt);
}

TEST(XtreamReplyReadingTest, FirstPresentSkipsMissingAndNullOnly) {
    const json::Json object = jsonOf(R"({"a":null,"b":"","c":"third"})");
    // The empty text under b counts as present and ends the search, so c is not reached.
    EXPECT_EQ(firstPresentText(object, {"x", "a", "b", "c"}), u""_s);
    EXPECT_EQ(firstPresentText(object, {"x", "a", "c"}), u"third"_s);
    EXPECT_EQ(firstPresent(object, {"x", "a"}), nullptr);
    const json::Json list = jsonOf("[1]");
    EXPECT_EQ(firstPresent(list, {"a"}), nullptr);
}

TEST(XtreamReplyReadingTest, ReadsIntegerTexts) {
    struct Case {
        std::optional<QString> text;
        std::optional<int64_t> value;
    };
    // The 0x prefix selects base 16, so 0x1F gives 31. A decimal point, trailing letters or a
    // value beyond int64_t give no value.
    const Case cases[] = {
        {u" 12 "_s, 12}, {u"+3"_s, 3},       {u"-4"_s, -4},
        {u"0x1F"_s, 31}, {u"1.0"_s, {}},     {u"12a"_s, {}},
        {u""_s, {}},     {std::nullopt, {}}, {u"99999999999999999999"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.value_or(u"(none)"_s).toStdString());
        EXPECT_EQ(integerText(c.text), c.value);
    }
}

TEST(XtreamReplyReadingTest, PreparesBodiesByRemovingOneByteOrderMark) {
    EXPECT_EQ(preparedReplyBody(u"\uFEFF {\"a\":1} \n"), u"{\"a\":1}"_s);
    // The first mark is removed even from the middle of a string, while a second one there stays.
    EXPECT_EQ(preparedReplyBody(u"{\"a\":\"x\uFEFFy\uFEFF\"}"), u"{\"a\":\"xy\uFEFF\"}"_s);
    EXPECT_EQ(preparedReplyBody(u" \uFEFF\uFEFF[] "), u"[]"_s);
}

} // namespace
} // namespace nimbral
