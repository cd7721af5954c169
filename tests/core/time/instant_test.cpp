/*
 * Pins a moment in time that carries a flag for UTC or local display, from ISO text and calendar
 * fields to offsets, arithmetic and range limits. Tests that depend on local time set a zone for
 * their scope first, because conversions look up the rules in force when they run. The moment is
 * held against microseconds since 1970, and the flag decides how fields and text are shown.
 * Parsing reports bad or out-of-range text as no value, whereas construction and arithmetic throw
 * RangeError. The daylight saving tests cover skipped hours, repeated hours and days that are not
 * 24 hours long.
 */
#include "core/time/instant.h"

#include <gtest/gtest.h>

#include "support/scoped_time_zone.h"

#include <QFileInfo>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace nimbral {
namespace {

using nimbral::testing::ScopedTimeZone;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::seconds;

// POSIX rules need no zone database. Berlin's: CET/CEST, changes on the last Sundays of March (02:00)
// and October (03:00). XST/XDT change at midnight: a gap at 00:00 on 9 March 2025 and a repeated
// 00:00–01:00 on 2 November 2025.
constexpr const char *kUtc = "UTC0";
// POSIX counts offsets west of UTC as positive, so CET-1 is one hour ahead of it. M3.5.0 reads as
// month 3, week 5 (the last), day 0 (Sunday); the time is 02:00 unless given, as /3 does for
// October.
constexpr const char *kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// XST is five hours behind UTC and XDT four. The November change comes at 01:00 XDT and sets the
// clock back to 00:00, so the repeated hour starts on the same date.
constexpr const char *kMidnightChange = "XST5XDT,M3.2.0/0,M11.1.0/1";


// A text that does not parse fails the test without stopping it, since the fatal ASSERT macros
// cannot be used in a function that returns a value. The default Instant then lets the caller go
// on.
Instant utc(const char16_t *iso) {
    const auto parsed = Instant::parseIso(QStringView(iso));
    EXPECT_TRUE(parsed.has_value()) << QString::fromUtf16(iso).toStdString();
    return parsed.value_or(Instant());
}

// Turning a missing value into "none" lets one column of expected texts serve both good and bad
// rows.
std::string text(const std::optional<Instant> &value) {
    return value ? value->toIso().toStdString() : "none";
}

TEST(InstantIso, ReadsTheGrammarAndRejectsEverythingElse) {
    ScopedTimeZone zone(kUtc); // local rows then show their wall time unchanged
    struct Case {
        const char16_t *input;
        const char *expected; // toIso() of the result; "none" when it does not parse
    };
    // Date and time may each be written with or without separators, but not half and half:
    // 2025-03-01T183045 reads, while 2025-0301 and T18:3000 do not. An offset is subtracted and
    // the result is flagged UTC, so 18:30 at -0230 becomes 21:00Z, and 00:30 at +01:00 falls on
    // the day before. Years beyond four digits need a sign and six digits, and -000000 is refused.
    const Case cases[] = {
        {u"2025-03-01T18:30:00Z", "2025-03-01T18:30:00.000Z"},
        {u"20250301T183000Z", "2025-03-01T18:30:00.000Z"},
        {u"2025-03-01t18:30z", "2025-03-01T18:30:00.000Z"},
        {u"20250301 1830Z", "2025-03-01T18:30:00.000Z"},
        {u"2025-03-01T18Z", "2025-03-01T18:00:00.000Z"},
        {u"2025-03-01 18:30:00.000", "2025-03-01T18:30:00.000"}, // no designator: local
        {u"2025-03-01", "2025-03-01T00:00:00.000"},
        {u"20250301", "2025-03-01T00:00:00.000"},
        {u"2025-03-01T183045", "2025-03-01T18:30:45.000"},
        {u"2025-03-01T18:30:45,5Z", "2025-03-01T18:30:45.500Z"},
        {u"2025-03-01T18:30:45.000001Z", "2025-03-01T18:30:45.000001Z"},
        {u"2025-03-01T18:30:45.1234569Z", "2025-03-01T18:30:45.123456Z"}, // digits past six dropped
        {u"2025-03-01T18:30:45.7", "2025-03-01T18:30:45.700"},
        {u"2025-03-01T18:30:00+02:00", "2025-03-01T16:30:00.000Z"},
        {u"2025-03-01T18:30:00-0230", "2025-03-01T21:00:00.000Z"},
        {u"2025-03-01T18:30:00+01", "2025-03-01T17:30:00.000Z"},
        {u"2025-03-01T00:30:00+01:00", "2025-02-28T23:30:00.000Z"},
        {u"2024-02-29T00:00Z", "2024-02-29T00:00:00.000Z"},
        {u"2000-02-29T00:00Z", "2000-02-29T00:00:00.000Z"},
        {u"+002025-03-01T00:00Z", "2025-03-01T00:00:00.000Z"},
        {u"-000001-12-31T23:59:59Z", "-000001-12-31T23:59:59.000Z"},
        {u"0000-01-01T00:00Z", "0000-01-01T00:00:00.000Z"},
        {u"+010000-01-01T00:00Z", "+010000-01-01T00:00:00.000Z"},
        {u"+275760-09-13T00:00:00Z", "+275760-09-13T00:00:00.000Z"}, // the upper bound itself
        {u"-271821-04-20T00:00:00Z", "-271821-04-20T00:00:00.000Z"}, // the lower bound itself
        {u"+275760-09-13T00:00:00.001Z", "none"},
        {u"-271821-04-19T23:59:59.999Z", "none"},
        {u"+999999-01-01", "none"},
        {u"2025-02-29", "none"},
        {u"1900-02-29", "none"},
        {u"2025-04-31", "none"},
        {u"2025-13-01", "none"},
        {u"2025-00-10", "none"},
        {u"2025-01-00", "none"},
        {u"2025-03-01T24:00", "none"},
        {u"2025-03-01T23:60", "none"},
        {u"2025-03-01T23:59:60", "none"},
        {u"2025-03-01T18:30:00+24:00", "none"},
        {u"2025-03-01T18:30:00+01:60", "none"},
        {u"2025-03-01T18:30:00+1", "none"},
        {u"2025-03-01T18:30:00.Z", "none"},
        {u"2025-03-01T18:30.5Z", "none"}, // a fraction only after seconds
        {u"2025-03-01T18:3000", "none"},
        {u"2025-03-01T1830:00", "none"},
        {u"2025-0301", "none"},
        {u"202503-01", "none"},
        {u"2025-3-1", "none"},
        {u"25-03-01", "none"},
        {u"12025-03-01", "none"},
        {u"-000000-01-01", "none"},
        {u"2025-03-01T", "none"},
        {u"2025-03-01  18:30", "none"},
        {u"2025-03-01\t18:30", "none"},
        {u" 2025-03-01", "none"},
        {u"2025-03-01 ", "none"},
        {u"2025-03-01Z", "none"},
        {u"2025-03-01T18:30:00Zjunk", "none"},
        {u"2025-03-01T18:30:00 Z", "none"},
        {u"\uFF12\uFF10\uFF12\uFF15-03-01", "none"}, // full-width digits are not digits here
        {u"", "none"},
        {u"T", "none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(text(Instant::parseIso(QStringView(c.input))), c.expected);
    }
}

TEST(InstantIso, WritesFractionsAndFlagAndReadsBackTheSameValue) {
    ScopedTimeZone zone(kBerlin);
    struct Case {
        int64_t micros;
        bool isUtc;
        const char *expected;
    };
    // Moments before 1970 must round down to the day and second: -1 microsecond is 23:59:59.999999
    // on 31 December 1969, not a negative fraction. Three fraction digits are written unless the
    // microseconds do not fill whole milliseconds, so 1000 gives .001 and 1 gives .000001.
    const Case cases[] = {
        {0, true, "1970-01-01T00:00:00.000Z"},
        {0, false, "1970-01-01T01:00:00.000"},
        {1, true, "1970-01-01T00:00:00.000001Z"},
        {1000, true, "1970-01-01T00:00:00.001Z"},
        {123456, true, "1970-01-01T00:00:00.123456Z"},
        {-1, true, "1969-12-31T23:59:59.999999Z"},
        {-1000, true, "1969-12-31T23:59:59.999Z"},
        {1740853800000000, true, "2025-03-01T18:30:00.000Z"},
        {1740853800000000, false, "2025-03-01T19:30:00.000"},
        {1752579045120000, false, "2025-07-15T13:30:45.120"}, // summer time
        {253402300800000000, true, "+010000-01-01T00:00:00.000Z"},
        {-62135596800000000 - 86400000000LL, true, "0000-12-31T00:00:00.000Z"},
        {-62167219200000000 - 1, true, "-000001-12-31T23:59:59.999999Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const Instant value = Instant::fromMicros(c.micros, c.isUtc);
        EXPECT_EQ(value.toIso().toStdString(), c.expected);
        // Local text carries no offset, so it has to be read back under the same zone. No local
        // row falls into a repeated hour, where the wall time alone would not identify the moment.
        const auto back = Instant::parseIso(value.toIso());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, value); // same moment and same flag
    }
}

TEST(InstantFields, RollOverIntoTheNextLargerUnit) {
    struct Case {
        int year, month, day, hour, minute, second, micro;
        const char *expected;
    };
    // These fields are accepted and carried over, unlike in parsing, where 2025-04-31 is refused.
    // Month 0 of 2025 is December 2024, so month -11 is eleven months earlier, January 2024. Hour
    // 24 with 1,000,000 microseconds carries twice and gives 00:00:01 on the next day.
    const Case cases[] = {
        {2025, 4, 31, 12, 0, 0, 0, "2025-05-01T12:00:00.000Z"},
        {2025, 13, 1, 0, 0, 0, 0, "2026-01-01T00:00:00.000Z"},
        {2025, 3, 1, 18, 75, 0, 0, "2025-03-01T19:15:00.000Z"},
        {2024, 2, 30, 0, 0, 0, 0, "2024-03-01T00:00:00.000Z"},
        {2025, 12, 32, 0, 0, 0, 0, "2026-01-01T00:00:00.000Z"},
        {2025, 1, 0, 0, 0, 0, 0, "2024-12-31T00:00:00.000Z"},
        {2025, 0, 1, 0, 0, 0, 0, "2024-12-01T00:00:00.000Z"},
        {2025, -11, 1, 0, 0, 0, 0, "2024-01-01T00:00:00.000Z"},
        {2025, 3, 1, 0, 0, -1, 0, "2025-02-28T23:59:59.000Z"},
        {2025, 3, 1, 24, 0, 0, 1000000, "2025-03-02T00:00:01.000Z"},
        {2025, 1, 366, 0, 0, 0, 0, "2026-01-01T00:00:00.000Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const Instant value = Instant::fromUtcFields(c.year, c.month, c.day, c.hour, c.minute, c.second, c.micro);
        EXPECT_EQ(value.toIso().toStdString(), c.expected);
    }
}

TEST(InstantFields, FollowTheValuesOwnFlag) {
    ScopedTimeZone zone(kBerlin);
    const Instant lateUtc = utc(u"2025-03-01T23:30:00.000250Z");
    const Instant asLocal = lateUtc.toLocal();
    // The last field is the weekday, counted from Monday as 1 to Sunday as 7, and it follows the
    // displayed date: the same moment is day 6 in UTC and day 7 in Berlin.
    EXPECT_EQ(lateUtc.fields(), (DateTimeFields{2025, 3, 1, 23, 30, 0, 250, 6})); // Saturday
    EXPECT_EQ(asLocal.fields(), (DateTimeFields{2025, 3, 2, 0, 30, 0, 250, 7}));  // Sunday
    EXPECT_EQ(Instant::fromMicros(-1, true).fields(), (DateTimeFields{1969, 12, 31, 23, 59, 59, 999999, 3}));

    EXPECT_EQ(asLocal.micros(), lateUtc.micros());
    // Equality includes the flag but ordering does not, so two values can be unequal with neither
    // one less than the other. Code that sorts or keys on "<" treats them as the same, and
    // sameMoment() is the test for equal moments.
    EXPECT_FALSE(asLocal == lateUtc);
    EXPECT_TRUE(asLocal.sameMoment(lateUtc));
    EXPECT_EQ(asLocal.toUtc(), lateUtc);
    EXPECT_FALSE(asLocal < lateUtc || lateUtc < asLocal); // ordering looks at the moment only
    EXPECT_LT(asLocal, lateUtc + microseconds(1));
}

TEST(InstantLocal, WallTimesAroundDaylightSavingChanges) {
    struct Case {
        const char *tz;
        int year, month, day, hour, minute;
        const char *expectedUtc;
        const char *expectedLocal; // the local value's own text
        int offsetMinutes;
        const char *zoneName;
    };
    // For 02:30 in the March gap, the earlier offset of 60 minutes gives 01:30 UTC; the change was
    // at 01:00 UTC, so that moment shows as 03:30. In October the earlier 02:30 still has 120
    // minutes and gives 00:30 UTC. With the midnight zone, 01:00 on 2 November occurs once,
    // because the clock falls back as it reaches 01:00 XDT, hence 06:00 UTC.
    const Case cases[] = {
        {kUtc, 2025, 3, 30, 2, 30, "2025-03-30T02:30:00.000Z", "2025-03-30T02:30:00.000", 0, "UTC"},
        {kBerlin, 2025, 1, 15, 12, 0, "2025-01-15T11:00:00.000Z", "2025-01-15T12:00:00.000", 60, "CET"},
        {kBerlin, 2025, 7, 15, 12, 0, "2025-07-15T10:00:00.000Z", "2025-07-15T12:00:00.000", 120, "CEST"},
        {kBerlin, 2025, 3, 30, 1, 59, "2025-03-30T00:59:00.000Z", "2025-03-30T01:59:00.000", 60, "CET"},
        // In the gap: the offset before it, so 02:30 shows as 03:30 summer time.
        {kBerlin, 2025, 3, 30, 2, 30, "2025-03-30T01:30:00.000Z", "2025-03-30T03:30:00.000", 120, "CEST"},
        {kBerlin, 2025, 3, 30, 3, 0, "2025-03-30T01:00:00.000Z", "2025-03-30T03:00:00.000", 120, "CEST"},
        // Twice on the day summer time ends: the earlier one.
        {kBerlin, 2025, 10, 26, 2, 30, "2025-10-26T00:30:00.000Z", "2025-10-26T02:30:00.000", 120, "CEST"},
        {kBerlin, 2025, 10, 26, 3, 0, "2025-10-26T02:00:00.000Z", "2025-10-26T03:00:00.000", 60, "CET"},
        // Local midnight on a day whose change falls at 00:00 is the change itself.
        {kMidnightChange, 2025, 3, 9, 0, 0, "2025-03-09T05:00:00.000Z", "2025-03-09T01:00:00.000", -240, "XDT"},
        {kMidnightChange, 2025, 3, 9, 0, 30, "2025-03-09T05:30:00.000Z", "2025-03-09T01:30:00.000", -240, "XDT"},
        {kMidnightChange, 2025, 11, 2, 0, 0, "2025-11-02T04:00:00.000Z", "2025-11-02T00:00:00.000", -240, "XDT"},
        {kMidnightChange, 2025, 11, 2, 0, 30, "2025-11-02T04:30:00.000Z", "2025-11-02T00:30:00.000", -240, "XDT"},
        {kMidnightChange, 2025, 11, 2, 1, 0, "2025-11-02T06:00:00.000Z", "2025-11-02T01:00:00.000", -300, "XST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.expectedUtc);
        ScopedTimeZone zone(c.tz);
        const Instant local = Instant::fromLocalFields(c.year, c.month, c.day, c.hour, c.minute);
        EXPECT_FALSE(local.isUtc());
        // The UTC text reveals which offset was picked; the local text alone would look the same
        // for both passes through a repeated hour.
        EXPECT_EQ(local.toUtc().toIso().toStdString(), c.expectedUtc);
        EXPECT_EQ(local.toIso().toStdString(), c.expectedLocal);
        EXPECT_EQ(local.localOffsetMinutes(), c.offsetMinutes);
        EXPECT_EQ(local.localZoneName().toStdString(), c.zoneName);
        // Text without designator reads through the same rules.
        const QString wall = QStringLiteral("%1-%2-%3T%4:%5")
                                 .arg(c.year, 4, 10, QChar(u'0'))
                                 .arg(c.month, 2, 10, QChar(u'0'))
                                 .arg(c.day, 2, 10, QChar(u'0'))
                                 .arg(c.hour, 2, 10, QChar(u'0'))
                                 .arg(c.minute, 2, 10, QChar(u'0'));
        // The text is built from the requested fields and not from toIso(), so a time inside the
        // gap goes through the parser as 02:30 and not as the 03:30 it is shown as.
        EXPECT_EQ(Instant::parseIso(wall), local);
    }
}

TEST(InstantLocal, NamedBerlinZoneAgreesWithItsPosixRule) {
    if (!QFileInfo(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")).isFile())
        GTEST_SKIP() << "no zone database on this machine";
    // The walls are the skipped time, the repeated time, the first time after the repeat, and a
    // plain summer midnight.
    const int walls[][5] = {{2025, 3, 30, 2, 30}, {2025, 10, 26, 2, 30}, {2025, 10, 26, 3, 0}, {2025, 7, 1, 0, 0}};
    for (const auto &w : walls) {
        SCOPED_TRACE(::testing::Message() << w[1] << "-" << w[2] << " " << w[3] << ":" << w[4]);
        // Declared outside the inner block so that the value outlives the rule's zone, which must
        // end before the named zone is set.
        std::optional<Instant> fromRule;
        {
            ScopedTimeZone zone(kBerlin);
            fromRule = Instant::fromLocalFields(w[0], w[1], w[2], w[3], w[4]);
        }
        ScopedTimeZone zone("Europe/Berlin");
        EXPECT_EQ(Instant::fromLocalFields(w[0], w[1], w[2], w[3], w[4]), fromRule);
        // Offset and name are looked up at the time of the call, so they come from the named zone
        // here, although the moment was made under the POSIX rule.
        EXPECT_EQ(fromRule->localZoneName(), fromRule->localOffsetMinutes() == 60 ? "CET" : "CEST");
    }
}

TEST(InstantLocal, DayWindowAndCalendarWalkOnChangeDays) {
    struct Case {
        const char *tz;
        int year, month, firstDay;
        int64_t hoursToNextMidnight[2]; // first -> second, second -> third
        int secondMidnightHour;         // wall hour shown by the second day's midnight
    };
    // Each row starts the day before a change, so the first step is an ordinary 24 hours and the
    // second is the short or long day.
    const Case cases[] = {
        {kBerlin, 2025, 3, 29, {24, 23}, 0},
        {kBerlin, 2025, 10, 25, {24, 25}, 0},
        {kMidnightChange, 2025, 3, 8, {24, 23}, 1}, // no 00:00 on 9 March; its first instant shows 01:00
        {kMidnightChange, 2025, 11, 1, {24, 25}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.month));
        ScopedTimeZone zone(c.tz);
        Instant day[3];
        for (int i = 0; i < 3; ++i)
            day[i] = Instant::localMidnight(c.year, c.month, c.firstDay + i);
        // Subtracting two values gives the time that really passed, not the difference between
        // wall clocks, so the lost or gained hour shows up here.
        EXPECT_EQ(day[1] - day[0], hours(c.hoursToNextMidnight[0]));
        EXPECT_EQ(day[2] - day[1], hours(c.hoursToNextMidnight[1]));
        EXPECT_EQ(day[1].fields().day, c.firstDay + 1);
        EXPECT_EQ(day[1].fields().hour, c.secondMidnightHour);
        // A fixed 24-hour window from the change day's midnight misses the next midnight by the shift.
        const Instant windowEnd = day[1] + hours(24);
        // On a 23-hour day the fixed window ends one hour after the next midnight, and on a
        // 25-hour day one hour before it (24 - 25 = -1). Day windows therefore have to be built
        // from localMidnight() with the next day number.
        EXPECT_EQ(windowEnd - day[2], hours(24 - c.hoursToNextMidnight[1]));
        // The walk rolls over month ends too.
        EXPECT_EQ(Instant::localMidnight(2025, 3, 32), Instant::localMidnight(2025, 4, 1));
        EXPECT_EQ(Instant::localMidnight(2025, 12, 32), Instant::localMidnight(2026, 1, 1));
    }
}

TEST(InstantLocal, OffsetTruncatesTowardZeroAndFollowsTzChangesWithoutTzset) {
    struct Case {
        const char *tz;
        int offsetMinutes;
        const char *name;
    };
    // An offset of 59 minutes and 59 seconds gives 59 or -59; rounding down would turn the
    // negative one into -60.
    const Case cases[] = {
        {"ABC+3:30", -210, "ABC"},
        {"ABC-5:45", 345, "ABC"},
        {"ABC-0:59:59", 59, "ABC"},
        {"ABC+0:59:59", -59, "ABC"},
    };
    // Parsed from text with a Z, so the moment stays the same while the zone changes under it.
    const Instant moment = utc(u"2025-03-01T12:00:00Z");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedTimeZone zone(kUtc);
        // Only the environment changes: every conversion must pick the new rules up by itself.
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(moment.localOffsetMinutes(), c.offsetMinutes);
        EXPECT_EQ(moment.localZoneName().toStdString(), c.name);
    }
}

TEST(InstantRange, BoundsRaiseOnConstructionAndGiveNoneOnParse) {
    // The limit is 100,000,000 days of 86,400,000 ms on either side of 1970, and both ends are
    // themselves valid.
    const int64_t maxMs = 8'640'000'000'000'000;
    EXPECT_EQ(Instant::fromMillis(maxMs, true).toIso(), QStringLiteral("+275760-09-13T00:00:00.000Z"));
    EXPECT_EQ(Instant::fromMillis(-maxMs, true).toIso(), QStringLiteral("-271821-04-20T00:00:00.000Z"));
    EXPECT_THROW(Instant::fromMillis(maxMs + 1, true), RangeError);
    EXPECT_THROW(Instant::fromMillis(-maxMs - 1, true), RangeError);
    // Scaled to microseconds this value does not fit into 64 bits, so the range has to be checked
    // before multiplying, or a wrapped result could pass as valid.
    EXPECT_THROW(Instant::fromMillis(std::numeric_limits<int64_t>::min(), true), RangeError);
    EXPECT_THROW(Instant::fromMicros(maxMs * 1000 + 1, false), RangeError);
    EXPECT_THROW(Instant::fromMicros(std::numeric_limits<int64_t>::max(), true), RangeError);
    EXPECT_THROW(Instant::fromMillis(maxMs, true) + microseconds(1), RangeError);
    EXPECT_THROW(Instant::fromMillis(-maxMs, true) - microseconds(1), RangeError);
    // Both operands are valid, but they lie 1.728e19 microseconds apart and a signed 64-bit count
    // ends near 9.22e18, so the difference has to raise too.
    EXPECT_THROW(Instant::fromMillis(maxMs, true) - Instant::fromMillis(-maxMs, true), RangeError);
    EXPECT_THROW(Instant::fromUtcFields(275760, 9, 13, 0, 0, 0, 1), RangeError);
    EXPECT_THROW(Instant::fromUtcFields(std::numeric_limits<int>::max(), 12, 31), RangeError);
    EXPECT_THROW(Instant::fromUtcFields(2025, std::numeric_limits<int>::min(), 1), RangeError);
    // Extreme fields in several places at once must raise and not overflow while they are added
    // up.
    EXPECT_THROW(Instant::fromUtcFields(2025, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                        std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                        std::numeric_limits<int>::max()),
                 RangeError);
    ScopedTimeZone zone(kBerlin); // summer time on the last valid day: 02:00 local is the bound itself
    EXPECT_EQ(Instant::fromLocalFields(275760, 9, 13, 2).toUtc(), Instant::fromMillis(maxMs, true));
    // One microsecond past the bound, so the limit applies to the UTC moment and not to the local
    // fields.
    EXPECT_THROW(Instant::fromLocalFields(275760, 9, 13, 2, 0, 0, 1), RangeError);
    EXPECT_THROW(Instant::fromLocalFields(std::numeric_limits<int>::min(), 1, 1), RangeError);
    EXPECT_EQ(text(Instant::parseIso(u"+275760-09-13T02:00:00.001")), "none");
    EXPECT_EQ(text(Instant::parseIso(u"-271821-04-20T00:00:00")), "none"); // 23:00 the day before in UTC
    // The written time is on the last valid day, but the offset moves it to 01:59:59.999 UTC, past
    // the bound; the range check therefore has to follow the offset.
    EXPECT_EQ(text(Instant::parseIso(u"+275760-09-13T00:59:59.999-01:00")), "none");
}

TEST(InstantRounding, FloorsMillisAndTruncatesSecondsAlsoBefore1970) {
    struct Case {
        int64_t micros;
        int64_t millis;
        int64_t floorMillisMicros;
        int64_t truncSecondsMicros;
    };
    // The two roundings part ways below zero: for -1 microsecond the milliseconds round down to
    // -1, while the seconds go toward zero and give 0. A negative value cut to seconds can
    // therefore be later than the value itself.
    const Case cases[] = {
        {1'500'999, 1'500, 1'500'000, 1'000'000},
        {-1, -1, -1'000, 0},
        {-1'500'000, -1'500, -1'500'000, -1'000'000},
        {-1'000'001, -1'001, -1'001'000, -1'000'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.micros);
        const Instant value = Instant::fromMicros(c.micros, false);
        EXPECT_EQ(value.millis(), c.millis);
        // Equality compares the flag as well, so this also proves that rounding keeps a local
        // value local.
        EXPECT_EQ(value.floorMillis(), Instant::fromMicros(c.floorMillisMicros, false));
        EXPECT_EQ(value.truncSeconds(), Instant::fromMicros(c.truncSecondsMicros, false));
    }
    const Instant start = utc(u"2025-03-01T18:30:00Z");
    EXPECT_EQ(std::chrono::duration_cast<seconds>(start + microseconds(2'999'999) - start), seconds(2));
    // duration_cast drops the fraction toward zero, so a span of -2.999999 seconds counts as -2
    // and not -3, matching the positive case.
    EXPECT_EQ(std::chrono::duration_cast<seconds>(start - (start + microseconds(2'999'999))), seconds(-2));
}

} // namespace
} // namespace nimbral
