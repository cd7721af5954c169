/*
 * Compares the hand-written year scan with a regular expression that states the same rule, then
 * checks how a separate year text takes precedence over the name. The first test derives its
 * expected values from the pattern, so a new text needs no expected year beside it. The second one
 * spells the expected years out.
 */
#include "domain/models/release_year.h"

#include "core/regex/regex.h"
#include "core/text/number_text.h"
#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::utf8;

// The rule as a pattern, which the scan in findReleaseYear stands in for.
std::optional<int> firstYearByPattern(QStringView text) {
    // Static, so the pattern is compiled once for all texts.
    static const Regex year(u"\\b(19\\d{2}|20\\d{2})\\b");
    const RegexMatch match = year.match(text);
    if (!match.matched) return std::nullopt;
    // Group 1 is four digits beginning with 19 or 20, so the parse has a value and the result fits
    // an int.
    return static_cast<int>(*text::parseDecimalInteger(match.group(1)));
}

TEST(ReleaseYearTest, ScanFindsWhatThePatternFinds) {
    // A year needs a word boundary on both sides: "12019 2020" gives 2020, "1899 1900" gives 1900
    // and "_2001" gives nothing, as an underscore is a word character. The last literal is in two
    // pieces because the hex escape would otherwise take in the digits after it.
    const char16_t *texts[] = {
        u"1999",
        u"x1999",
        u"1999x",
        u"_2001",
        u"2001_",
        u"19999",
        u"12019 2020",
        u"(2019)",
        u"2019-05-03",
        u"1899 1900",
        u"2099",
        u"2100",
        u"20 19",
        u"\u00e92001\u00e9",
        u"\u0661\u0669\u0669\u0669 1999", // Arabic-Indic digits are no digits here
        u"199",
        u"",
        u"a-2015-b",
        u"2015.",
        u"S2015E01",
        u"\xD800"
        "2010",
    };
    for (const char16_t *raw : texts) {
        const QString text = QString::fromUtf16(raw);
        SCOPED_TRACE(utf8(text));
        // No year text is passed, so the scan of the name is tested alone.
        EXPECT_EQ(findReleaseYear(std::nullopt, text), firstYearByPattern(text));
    }
}

TEST(ReleaseYearTest, YearTextFirstWhenLongEnough) {
    struct Case {
        std::optional<QString> yearText;
        const char16_t *name;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {QStringLiteral("2001-02-03"), u"Film (1999)", 2001},
        {QStringLiteral(" 99 "), u"Film (1999)", 1999},      // under four units after trimming
        {QStringLiteral("soon"), u"Film (1999)", 1999},      // long enough, but no year in it
        {QStringLiteral("\u00A02001\u00A0"), u"Film", 2001}, // trimmed for the length only
        {std::nullopt, u"Film", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(QString::fromUtf16(c.name)));
        // The view points into the case's own string, which outlives the call.
        const std::optional<QStringView> yearText = c.yearText ? std::optional<QStringView>(*c.yearText) : std::nullopt;
        EXPECT_EQ(findReleaseYear(yearText, QString::fromUtf16(c.name)), c.expected);
    }
}

} // namespace
} // namespace nimbral
