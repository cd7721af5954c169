/*
 * Checks how a rating text becomes a positive number and a one-decimal text, and how a readable
 * duration is picked from three possible sources. Both tests run a table in which a null expected
 * text means that there is no result.
 */
#include "domain/models/media_rating_formatter.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

TEST(MediaRatingFormatterTest, ParsePositiveRatingAndOneDecimal) {
    struct Case {
        const char16_t *text;
        std::optional<double> rating;
        const char *oneDecimal;
    };
    // Only the part before the slash counts, and a comma works as the decimal point, so "7,5/10"
    // gives 7.5. Zero and negative ratings count as no rating. NaN, Infinity and 1e999 must give
    // none too, although a number parser may accept them or overflow to infinity.
    const Case cases[] = {
        {u"7,5/10", 7.5, "7.5"},
        {u" 8 / 10 ", 8.0, "8.0"},
        {u"8.25", 8.25, "8.3"}, // an exact half goes up
        {u"10", 10.0, "10.0"},
        {u".5", 0.5, "0.5"},
        {u"0", std::nullopt, nullptr},
        {u"0.0", std::nullopt, nullptr},
        {u"-1", std::nullopt, nullptr},
        {u"N/A", std::nullopt, nullptr},
        {u"", std::nullopt, nullptr},
        {u"/10", std::nullopt, nullptr},
        {u"NaN", std::nullopt, nullptr},
        {u"Infinity", std::nullopt, nullptr},
        {u"1e999", std::nullopt, nullptr},
        {u"7.5.1", std::nullopt, nullptr},
        {nullptr, std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text = optionalText(c.text);
        SCOPED_TRACE(text ? utf8(*text) : "none");
        EXPECT_EQ(MediaRatingFormatter::parsePositiveRating(text), c.rating);
        EXPECT_EQ(utf8(MediaRatingFormatter::formatOneDecimal(text)), expectedText(c.oneDecimal));
    }
}

TEST(MediaRatingFormatterTest, FormatReadableDuration) {
    struct Case {
        const char *trace;
        // Initialised in the order label, seconds, minutes text. Precedence differs: seconds come
        // first, then the label, then the minutes.
        MediaRatingFormatter::DurationSources sources;
        const char *expected;
    };
    const auto label = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // 6720 s is 112 minutes, hence 1h 52m, and a part that is zero is dropped, so 3600 s is just
    // 1h. Zero seconds or a blank label pass on to the next source, but a label of 0 ends the
    // search with no result even when minutes are given. Under one minute a number prints as 59s,
    // while the label 00:00:30 is returned as it stands. A label without colons, such as 95 min,
    // is only trimmed.
    const Case cases[] = {
        {"6720 s", {std::nullopt, 6720, std::nullopt}, "1h 52m"},
        {"3600 s", {std::nullopt, 3600, std::nullopt}, "1h"},
        {"59 s", {std::nullopt, 59, std::nullopt}, "59s"},
        {"120 s", {std::nullopt, 120, std::nullopt}, "2m"},
        {"seconds win over a label", {label("01:30:00"), 60, std::nullopt}, "1m"},
        {"0 s falls to the label", {label("01:30:00"), 0, std::nullopt}, "1h 30m"},
        {"label 00:45:00", {label("00:45:00"), std::nullopt, std::nullopt}, "45m"},
        {"label 02:00:00", {label(" 02:00:00 "), std::nullopt, std::nullopt}, "2h"},
        {"label 00:00:30", {label("00:00:30"), std::nullopt, std::nullopt}, "00:00:30"},
        {"label 00:00:00", {label("00:00:00"), std::nullopt, std::nullopt}, nullptr},
        {"label 0:0:0", {label("0:0:0"), std::nullopt, std::nullopt}, nullptr},
        {"label 0 blocks minutes", {label("0"), std::nullopt, label("90")}, nullptr},
        {"label 95 min", {label(" 95 min "), std::nullopt, std::nullopt}, "95 min"},
        {"label x:15:00", {label("x:15:00"), std::nullopt, std::nullopt}, "15m"}, // bad part counts as 0
        {"blank label falls to minutes", {label("  "), std::nullopt, label("135")}, "2h 15m"},
        {"minutes 45 min", {std::nullopt, std::nullopt, label("45 min")}, "45m"},
        {"minutes 120", {std::nullopt, std::nullopt, label("120")}, "2h"},
        {"minutes 0", {std::nullopt, std::nullopt, label("0")}, nullptr},
        {"minutes without digits", {std::nullopt, std::nullopt, label("soon")}, nullptr},
        {"minutes overflow", {std::nullopt, std::nullopt, label("99999999999999999999")}, nullptr},
        {"nothing", {std::nullopt, std::nullopt, std::nullopt}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(utf8(MediaRatingFormatter::formatReadableDuration(c.sources)), expectedText(c.expected));
    }
}

} // namespace
} // namespace nimbral
