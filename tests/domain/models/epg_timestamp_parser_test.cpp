/*
 * Checks how guide times and texts are read and how times are shown. A stamp text is tried as a
 * compact digit stamp, then as a bare dashed form, then as ISO 8601, and the hand-written matcher
 * for the first is compared with a regular expression. Epoch numbers are tested alone and then
 * together with texts, where usable epochs go first and the texts are the fallback. The rest
 * covers Base64 unwrapping and local formatting, whose results depend on the ScopedTimeZone in
 * force.
 */
#include "domain/models/epg_timestamp_parser.h"

#include "core/regex/regex.h"
#include "domain/models/epg_test_support.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <random>

namespace nimbral {
namespace {

using json::Json;
using namespace epg_test;
using testing::ScopedTimeZone;

// Gives ISO text so that a failed comparison prints a readable stamp, and keeps an absent instant
// distinct from any text.
std::optional<QString> isoOf(const std::optional<Instant> &instant) {
    if (!instant) return std::nullopt;
    return instant->toIso();
}

// A stamp without an offset is a UTC wall time, so no row may change with the local zone. The
// whole table therefore runs under each zone.
TEST(EpgTimestampParserTest, GuideStampsUnderEveryZone) {
    struct Case {
        const char16_t *text;
        const char16_t *expected; // UTC; null for none
    };
    // The offset is taken off the wall time: 18:30 at +0100 is 17:30 UTC, and at -0230 it is 21:00
    // UTC. For +9959, going back 99 h 59 min from 1 March 18:30 gives 25 February 14:31. In the
    // compact form month 13, day 0, hour 24, minute 60 and second 60 each give none, whereas the
    // bare dashed form rolls month 13 and minute 75 over.
    const Case cases[] = {
        {u"20250301183000 +0100", u"2025-03-01T17:30:00.000Z"},
        {u"20250301183000 -0230", u"2025-03-01T21:00:00.000Z"},
        {u"20250301183000 +01:00", u"2025-03-01T17:30:00.000Z"},
        {u"20250301183000+0100", u"2025-03-01T17:30:00.000Z"},
        {u"202503011830", u"2025-03-01T18:30:00.000Z"},
        {u"  20250301183000\t\u00A0Z ", u"2025-03-01T18:30:00.000Z"},
        {u"20250301183000 z", u"2025-03-01T18:30:00.000Z"},
        {u"20250301183000 UTC", u"2025-03-01T18:30:00.000Z"},
        {u"20250301183000 uTc", u"2025-03-01T18:30:00.000Z"},
        {u"20250301183000 gmt", u"2025-03-01T18:30:00.000Z"},
        {u"20250301183000 +9959", u"2025-02-25T14:31:00.000Z"}, // offset digits are not range-checked
        {u"20250431120000", u"2025-05-01T12:00:00.000Z"},       // 31 April rolls over to 1 May
        {u"20251301183000 +0000", nullptr},                     // month 13: none, later forms not tried
        {u"20250300183000", nullptr},
        {u"20250301240000", nullptr},
        {u"20250301186000", nullptr},
        {u"20250301183060", nullptr},
        {u"2025030118300", nullptr},
        {u"20250301183000 +010", nullptr},
        {u"20250301183000 CET", nullptr},
        {u"2025-03-01 18:30", u"2025-03-01T18:30:00.000Z"}, // bare form: a UTC wall time
        {u"2025-03-01T18:30:45", u"2025-03-01T18:30:45.000Z"},
        {u"2025-13-01 10:00", u"2026-01-01T10:00:00.000Z"}, // bare form rolls month 13 into January
        {u"2025-03-01 18:75", u"2025-03-01T19:15:00.000Z"},
        {u"2025-03-01T18:30:00+02:00", u"2025-03-01T16:30:00.000Z"}, // ISO 8601 with a zone
        {u"", nullptr},
        {u" \t ", nullptr},
        {u"tomorrow", nullptr},
    };
    for (const char *zone : kTimeZones) {
        ScopedTimeZone scope(zone);
        for (const Case &c : cases) {
            const QString text = QString::fromUtf16(c.text);
            SCOPED_TRACE(std::string(zone) + " / " + text.toStdString());
            const std::optional<Instant> parsed = EpgTimestampParser::parseXmltvTimestampToUtc(text);
            // A null pointer has to become nullopt. An optional that holds an empty text would not
            // equal an absent result.
            EXPECT_EQ(isoOf(parsed), c.expected ? std::optional(QString::fromUtf16(c.expected)) : std::nullopt);
        }
        // With a fraction the bare form misses, and ISO 8601 reads the wall time as local.
        EXPECT_EQ(EpgTimestampParser::parseXmltvTimestampToUtc(u"2025-03-01 18:30:00.000"),
                  local(2025, 3, 1, 18, 30).toUtc())
            << zone;
    }
}

// The hand-written matcher against the pattern it stands for, on random texts over the characters that
// matter to the pattern.
TEST(EpgTimestampParserTest, StampMatcherAgreesWithThePattern) {
    // Groups 1 to 5 run from year to minute, 6 is the optional second, and 7 to 9 are the sign,
    // hours and minutes of the offset. Group 7 takes part only for a numeric offset; Z, UTC, GMT
    // and a missing zone leave it out.
    const Regex pattern(
        u"^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})?\\s*(?:([+-])(\\d{2}):?(\\d{2})|Z|UTC|GMT)?$",
        Regex::Flag::CaseInsensitive);
    // Besides digits, signs and the letters of the zone words in both cases, this holds x, which
    // fits nowhere. U+00A0 and U+0085 probe what counts as white space, and U+212A is a sign that
    // case folding turns into a plain k.
    const QString alphabet = u"0123456789 +-:zZuUtTcCgGmMx\t\u00A0\u0085\u212A"_qs;
    // The fixed seed gives the same texts on each run, so a disagreement can be reproduced.
    std::mt19937 random(20250301);
    // Fixed texts that random tails could miss. The last two are near misses: a thirteenth digit,
    // and an offset with only one digit for its minutes.
    std::vector<QString> texts{u"202503011830"_qs,     u"20250301183000"_qs, u"20250301183000 +01:00"_qs,
                               u"202503011830 gmt"_qs, u"2025030118301"_qs,  u"20250301183000+01:0"_qs};
    // Adding 0 to 99 moves the last four digits of the stem from 1830 up to 1929, passing 1860 to
    // 1899 on the way. The matcher only splits digits, so it must accept such minutes just as the
    // pattern does.
    for (int i = 0; i < 20000; ++i) {
        // A valid stem most of the time, so the interesting tails are reached.
        QString text = random() % 4 ? QString::number(202503011830LL + random() % 100) : QString();
        // Padding turns 7 into 07, so a stem gains a full seconds field. Without a stem the text
        // reaches 9 characters at most, too short for the 12 digits needed, which covers
        // rejection.
        if (random() % 2) text += QString::number(random() % 100).rightJustified(2, u'0');
        // Up to 7 characters, just enough for a blank followed by an offset such as +01:00.
        const int tail = static_cast<int>(random() % 8);
        for (int k = 0; k < tail; ++k)
            text += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        texts.push_back(text);
    }
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const RegexMatch expected = pattern.match(text);
        const std::optional<EpgTimestampParser::XmltvStampFields> actual =
            EpgTimestampParser::_matchXmltvTimestamp(text);
        // Must be fatal: the lines below dereference the result and read the groups of the match.
        ASSERT_EQ(actual.has_value(), expected.matched);
        if (!actual) continue;
        EXPECT_EQ(actual->year, expected.group(1).toInt());
        EXPECT_EQ(actual->minute, expected.group(5).toInt());
        EXPECT_EQ(actual->second, expected.hasGroup(6) ? expected.group(6).toInt() : 0);
        // An absent offset is kept apart from an offset of 0, so a stamp ending in Z reports none
        // while +0000 reports 0.
        ASSERT_EQ(actual->offsetMinutes.has_value(), expected.hasGroup(7));
        if (actual->offsetMinutes) {
            // The sign applies to hours and minutes together: -0230 is -(2 * 60 + 30) = -150, not
            // -120 + 30.
            const int magnitude = expected.group(8).toInt() * 60 + expected.group(9).toInt();
            EXPECT_EQ(*actual->offsetMinutes, expected.group(7) == u"+" ? magnitude : -magnitude);
        }
    }
}

// The size of the value decides its unit: up to 1e11 it counts as seconds, above that as
// milliseconds. 1740853800 and 1740853800000 thus both mean 1 March 2025, 18:30 UTC.
TEST(EpgTimestampParserTest, EpochValuesInSecondsOrMilliseconds) {
    struct Case {
        const char *what;
        Json value;
        std::optional<int64_t> expectedMillis;
    };
    // A JSON double loses its fraction, but a text must be a whole number, so 1740853800.9 is read
    // and the text "1740853800.5" is not. 18446744073709551615 exceeds int64_t, and converting a
    // double as large as 1e300 to an integer is undefined in C++, so such values have to be
    // refused before any cast. Zero and negative values give none as well.
    const Case cases[] = {
        {"seconds", 1740853800, 1740853800000},
        {"seconds as text", "1740853800", 1740853800000},
        {"seconds as padded text with a sign", " +1740853800\t", 1740853800000},
        {"milliseconds", int64_t{1740853800000}, 1740853800000},
        {"a double is truncated", 1740853800.9, 1740853800000},
        {"1e11 is still seconds", int64_t{100000000000}, int64_t{100000000000} * 1000},
        {"one more is milliseconds", int64_t{100000000001}, 100000000001},
        {"the largest representable instant", int64_t{8640000000000000}, 8640000000000000},
        {"beyond the representable range", int64_t{8640000000000001}, std::nullopt},
        {"beyond int64_t", Json::parse("18446744073709551615"), std::nullopt},
        {"a huge double", 1e300, std::nullopt},
        {"zero", 0, std::nullopt},
        {"negative", -5, std::nullopt},
        {"empty text", "", std::nullopt},
        {"not a number", "12ab", std::nullopt},
        {"a fraction in text", "1740853800.5", std::nullopt},
        {"a bool", true, std::nullopt},
        {"an object", Json::object(), std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Instant> parsed = EpgTimestampParser::_parseUnixEpochToUtc(c.value);
        ASSERT_EQ(parsed.has_value(), c.expectedMillis.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->millis(), *c.expectedMillis);
            EXPECT_TRUE(parsed->isUtc());
        }
    }
}

// Epochs are used only as a pair whose end lies after its start. If one is unusable or the two are
// equal, both times come from the texts, never one from each source. If the texts give no ordered
// pair either, the result is none.
TEST(EpgTimestampParserTest, XtreamEntriesPreferEpochValuesAndFallBackToTexts) {
    const Instant start = utc(2025, 3, 1, 18, 30);
    const Instant end = utc(2025, 3, 1, 19);
    struct Case {
        const char *what;
        // The end text stands before the start text, while the epochs go start first, matching the
        // parameters of the call below. Both texts have the same type, so a swap would compile
        // unnoticed.
        std::optional<QString> endText;
        std::optional<QString> startText;
        Json startEpoch;
        Json endEpoch;
        std::optional<EpgTimestampDetails> expected;
    };
    // With epochs as the source, the raw text is the trimmed number, followed by the trimmed guide
    // text in parentheses unless that is blank. The second row shows that each epoch picks its own
    // unit, with a start in milliseconds and an end in seconds, and that a double keeps its .0 in
    // the raw text.
    const Case cases[] = {
        {"epoch values with texts", u" 2025-03-01 19:00:00 "_qs, u"2025-03-01 18:30:00"_qs, " 1740853800 ", 1740855600,
         EpgTimestampDetails{start, end, u"1740853800 (start=\"2025-03-01 18:30:00\")"_qs,
                             u"1740855600 (end=\"2025-03-01 19:00:00\")"_qs, EpgTimestampParser::unixEpochLabel()}},
        {"epoch values without texts", std::nullopt, u"  "_qs, int64_t{1740853800000}, 1740855600.0,
         EpgTimestampDetails{start, end, u"1740853800000"_qs, u"1740855600.0"_qs,
                             EpgTimestampParser::unixEpochLabel()}},
        {"equal epoch values fall through to the texts", u"2025-03-01 19:00"_qs, u" 2025-03-01 18:30 "_qs, 1740853800,
         1740853800,
         EpgTimestampDetails{start, end, u"2025-03-01 18:30"_qs, u"2025-03-01 19:00"_qs,
                             EpgTimestampParser::datetimeStringLabel()}},
        {"an epoch beyond the representable range falls through to the texts", u"20250301190000 +0000"_qs,
         u"20250301183000 +0000"_qs, int64_t{9000000000000000}, 1740855600,
         EpgTimestampDetails{start, end, u"20250301183000 +0000"_qs, u"20250301190000 +0000"_qs,
                             EpgTimestampParser::datetimeStringLabel()}},
        {"an end before the start in both forms", u"2025-03-01 18:00"_qs, u"2025-03-01 18:30"_qs, 1740855600,
         1740853800, std::nullopt},
        {"nothing readable", std::nullopt, u"soon"_qs, int64_t{9000000000000000}, nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<EpgTimestampDetails> details =
            EpgTimestampParser::parseXtreamProgramTimestampsDetailed(c.endText, c.startText, c.startEpoch, c.endEpoch);
        ASSERT_EQ(details.has_value(), c.expected.has_value());
        if (!details) continue;
        EXPECT_EQ(details->startUtc, c.expected->startUtc);
        EXPECT_EQ(details->endUtc, c.expected->endUtc);
        EXPECT_EQ(details->rawStartText, c.expected->rawStartText);
        EXPECT_EQ(details->rawEndText, c.expected->rawEndText);
        EXPECT_EQ(details->timestampSourceLabel, c.expected->timestampSourceLabel);
    }
}

// A word such as News has the length and the alphabet of Base64, so these alone cannot decide. The
// decoded bytes must also be valid UTF-8 without control codes or U+FFFD and leave something after
// trimming; otherwise the text stays encoded.
TEST(EpgTimestampParserTest, Base64GuideTextsAreUnwrappedOnlyWhenTheyDecodeToReadableText) {
    struct Case {
        std::optional<QString> value;
        QString expected;
    };
    const Case cases[] = {
        {u"TmV3cw=="_qs, u"News"_qs},
        {u"  IFdlYXRoZXIgYW5kIE5ld3Mg  "_qs, u"Weather and News"_qs}, // decoded text is trimmed
        {u"0J3QvtCy0L7RgdGC0Lg="_qs, u"Новости"_qs},
        {u"News"_qs, u"News"_qs}, // ordinary words of 4, 8 or 12 letters stay
        {u"NEWS"_qs, u"NEWS"_qs},
        {u"news"_qs, u"news"_qs},
        {u"Football"_qs, u"Football"_qs},
        {u"NeWs"_qs, u"NeWs"_qs},         // no ordinary word, but its bytes are no UTF-8
        {u"//79"_qs, u"//79"_qs},         // bytes that are no UTF-8
        {u"AQIDBA=="_qs, u"AQIDBA=="_qs}, // control codes
        {u"wp8="_qs, u"wp8="_qs},         // U+009F
        {u"77+9"_qs, u"77+9"_qs},         // U+FFFD
        {u"CQo="_qs, u"CQo="_qs},         // only white space after decoding
        {u"TmV3"_qs, u"New"_qs},
        {u"TmV3cw"_qs, u"TmV3cw"_qs}, // length not a multiple of 4
        {u"Late News"_qs, u"Late News"_qs},
        {u"  "_qs, u""_qs},
        {std::nullopt, u""_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ(EpgTimestampParser::decodeXtreamEpgText(c.value), c.expected);
    }
}

// Each block opens its own ScopedTimeZone, and the expected texts hold only inside it.
TEST(EpgTimestampParserTest, LocalFormatting) {
    {
        ScopedTimeZone scope("CET-1CEST,M3.5.0,M10.5.0/3");
        // The value is converted to local time first, so 17:05 UTC prints as 18:05.
        // EpgProgram::formatLocalClock differs: it prints the fields as they stand.
        EXPECT_EQ(EpgTimestampParser::formatLocalTime(utc(2025, 3, 1, 17, 5)), u"18:05"_qs);
        EXPECT_EQ(EpgTimestampParser::formatLocalTimeRange(utc(2025, 3, 1, 17), utc(2025, 3, 1, 18)),
                  u"18:00 \u2013 19:00"_qs);
        // The end repeats its date only when it falls on another day than the start. This range
        // crosses midnight; the July one below does not.
        EXPECT_EQ(EpgTimestampParser::formatLocalDateTimeRange(local(2025, 3, 1, 23, 30), local(2025, 3, 2, 0, 30)),
                  u"2025-03-01 23:30 \u2013 2025-03-02 00:30 (UTC+01:00)"_qs);
        // The offset is the one in force on the given date: +02:00 in July, but +01:00 for the
        // March range above.
        EXPECT_EQ(EpgTimestampParser::formatLocalDateTimeRange(local(2025, 7, 1, 20), local(2025, 7, 1, 21)),
                  u"2025-07-01 20:00 \u2013 21:00 (UTC+02:00)"_qs);
        EXPECT_EQ(EpgTimestampParser::formatLocalTimezoneLabel(utc(2025, 1, 1)), u"Local Time (UTC+01:00)"_qs);
        EXPECT_EQ(EpgTimestampParser::formatComputerTimezoneDiagnostics(utc(2025, 7, 1)), u"UTC+02:00 (CEST)"_qs);
    }
    {
        ScopedTimeZone scope("UTC0");
        EXPECT_EQ(EpgTimestampParser::formatLocalDateTimeRange(utc(2025, 3, 1, 20), utc(2025, 3, 1, 21)),
                  u"2025-03-01 20:00 \u2013 21:00 (UTC+00:00)"_qs);
        EXPECT_EQ(EpgTimestampParser::formatComputerTimezoneDiagnostics(utc(2025, 3, 1)), u"UTC+00:00 (UTC)"_qs);
    }
    {
        // POSIX zone texts count hours west of Greenwich as positive, so NST3:30 means UTC-03:30.
        // That puts 03:00 UTC at 23:30 on the evening before.
        ScopedTimeZone scope("NST3:30");
        EXPECT_EQ(EpgTimestampParser::formatLocalTimezoneLabel(utc(2025, 3, 1)), u"Local Time (UTC-03:30)"_qs);
        EXPECT_EQ(EpgTimestampParser::formatLocalTime(utc(2025, 3, 1, 3)), u"23:30"_qs);
    }
    {
        // glibc reads a blank TZ as UTC without a zone name.
        ScopedTimeZone scope("  ");
        // Without a zone name the parentheses are left out, not printed empty.
        EXPECT_EQ(EpgTimestampParser::formatComputerTimezoneDiagnostics(utc(2025, 3, 1)), u"UTC+00:00"_qs);
    }
    // No zone is fixed here, so the offset depends on the machine and only the constant beginning
    // can be compared.
    EXPECT_TRUE(EpgTimestampParser::formatLocalTimezoneLabel().startsWith(u"Local Time (UTC"));
}

} // namespace
} // namespace nimbral
