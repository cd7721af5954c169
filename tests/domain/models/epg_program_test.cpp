/*
 * Checks the programme record: whether it airs or has ended at a moment, its progress, how it
 * keeps texts, its clock texts and its JSON form in both directions. Records come from the
 * programme() helper, from a filled Fields value or from JSON, and are then only read. Where an
 * expected value depends on local time, a ScopedTimeZone is set up before the instants are built
 * or parsed.
 */
#include "domain/models/epg_program.h"

#include "domain/models/epg_test_support.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;
using namespace epg_test;
using testing::ScopedTimeZone;
using namespace std::chrono_literals;

// The start belongs to the programme and the end does not. At 11:00 the hour is no longer airing
// and has already ended, so a programme that starts at 11:00 does not overlap it.
TEST(EpgProgramTest, AiringIsHalfOpenAndProgressCountsWholeSeconds) {
    const EpgProgram hour = programme(u"a"_qs, utc(2025, 3, 1, 10), utc(2025, 3, 1, 11));
    // 900 ms is zero whole seconds, so a fraction of whole seconds would divide by zero here. The
    // expected progress while it airs is 0.0.
    const EpgProgram blink = programme(u"b"_qs, utc(2025, 3, 1, 10), utc(2025, 3, 1, 10) + 900ms);
    struct Case {
        const char *what;
        // Refers to one of the two records above, which must therefore outlive the table.
        const EpgProgram &program;
        Instant t;
        bool airing;
        bool ended;
        // Whole elapsed seconds over the length in seconds, held between 0 and 1. At 10:00:36.999
        // that is 36 / 3600 = 0.01.
        double progress;
    };
    const Case cases[] = {
        {"before the start", hour, utc(2025, 3, 1, 9, 59, 59), false, false, 0.0},
        {"at the start", hour, utc(2025, 3, 1, 10), true, false, 0.0},
        {"at the midpoint", hour, utc(2025, 3, 1, 10, 30), true, false, 0.5},
        {"a fraction of a second counts as nothing", hour, utc(2025, 3, 1, 10, 0, 36) + 999ms, true, false, 0.01},
        {"one second before the end", hour, utc(2025, 3, 1, 10, 59, 59), true, false, 3599.0 / 3600.0},
        {"at the end", hour, utc(2025, 3, 1, 11), false, true, 1.0},
        {"a local time is the same moment", hour, utc(2025, 3, 1, 10, 30).toLocal(), true, false, 0.5},
        {"under one second long", blink, utc(2025, 3, 1, 10) + 500ms, true, false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.program.isAiringAt(c.t), c.airing);
        EXPECT_EQ(c.program.hasEndedAt(c.t), c.ended);
        // Compares within a few units in the last place, because a value such as 3599 / 3600 has
        // no exact binary form.
        EXPECT_DOUBLE_EQ(c.program.progressFractionAt(c.t), c.progress);
    }
    EXPECT_EQ(hour.duration(), 1h);
}

TEST(EpgProgramTest, KeepsEveryTextExactlyAndTellsEmptyFromAbsent) {
    struct Case {
        const char *what;
        QString title;
        std::optional<QString> subtitle;
        std::optional<QString> description;
    };
    // The lone surrogate has no valid UTF-8 form. Passing the title through UTF-8 on the way would
    // replace it with U+FFFD, and the comparison would fail.
    const Case cases[] = {
        {"Latin-1 only", u"Café été"_qs, u""_qs, std::nullopt},
        {"beyond Latin-1", u"Новости – 24"_qs, std::nullopt, u"\U0001F4FA live"_qs},
        {"a lone surrogate", QString(QChar(0xD800)) + u"x"_qs, u"\uFFFD"_qs, u""_qs},
        {"all empty", u""_qs, u""_qs, u""_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EpgProgram::Fields f;
        f.id = u"id-"_qs + c.title;
        f.epgChannelId = u"guide.one"_qs;
        f.title = c.title;
        f.subtitle = c.subtitle;
        f.description = c.description;
        f.category = u"News"_qs;
        // The start is handed over in local form and the end in UTC; the startUtc() check below
        // compares with the UTC instant of the same moment.
        f.startUtc = utc(2025, 3, 1, 10).toLocal();
        f.endUtc = utc(2025, 3, 1, 11);
        f.rawStartText = u"20250301100000 +0000"_qs;
        f.timestampSourceLabel = u""_qs;
        const EpgProgram program(f);
        EXPECT_EQ(program.id(), u"id-"_qs + c.title);
        EXPECT_EQ(program.channelId(), u"guide.one"_qs);
        EXPECT_EQ(program.title(), c.title);
        EXPECT_EQ(program.titleView(), c.title);
        EXPECT_EQ(program.subtitle(), c.subtitle);
        EXPECT_EQ(program.description(), c.description);
        EXPECT_EQ(program.category(), u"News"_qs);
        EXPECT_FALSE(program.language().has_value());
        EXPECT_EQ(program.rawStartText(), u"20250301100000 +0000"_qs);
        EXPECT_FALSE(program.rawEndText().has_value());
        EXPECT_EQ(program.timestampSourceLabel(), u""_qs);
        // Instants are held in UTC; the local views are the same moments.
        EXPECT_EQ(program.startUtc(), utc(2025, 3, 1, 10));
        EXPECT_TRUE(program.startLocal().sameMoment(program.startUtc()));
        EXPECT_FALSE(program.startLocal().isUtc());
    }
    // With both ids set, channelId wins. With epgChannelId alone, as in the loop above, that one
    // is returned, and with neither the result is an empty text, not an absent one.
    EpgProgram::Fields both;
    both.channelId = u"given"_qs;
    both.epgChannelId = u"other"_qs;
    EXPECT_EQ(EpgProgram(both).channelId(), u"given"_qs);
    EXPECT_EQ(EpgProgram(EpgProgram::Fields{}).channelId(), u""_qs);
    EXPECT_FALSE(EpgProgram(EpgProgram::Fields{}).timestampSourceLabel().has_value());
}

// The clock text prints the hour and minute the Instant itself carries and converts nothing. A UTC
// 00:09 prints as 00:09 in all three zones, so a caller who wants local time has to pass a local
// value.
TEST(EpgProgramTest, ClockTextsUseTheValuesOwnFields) {
    for (const char *zone : kTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone scope(zone);
        const EpgProgram program = programme(u"a"_qs, local(2025, 3, 1, 7, 5), local(2025, 3, 1, 23, 59));
        EXPECT_EQ(program.formattedLocalTimeRange(), u"07:05 \u2013 23:59"_qs);
        EXPECT_EQ(EpgProgram::formatLocalClock(utc(2025, 3, 1, 0, 9)), u"00:09"_qs);
        EXPECT_EQ(EpgProgram::formatLocalClock(local(2025, 3, 1, 18, 30)), u"18:30"_qs);
    }
}

TEST(EpgProgramTest, AnEmptyObjectReadsWithTheDefaults) {
    const EpgProgram program = EpgProgram::fromJson(Json::object());
    EXPECT_EQ(program.id(), u""_qs);
    EXPECT_EQ(program.channelId(), u""_qs);
    // The placeholder stands in for a missing title only; the next test keeps a title that is
    // present but empty.
    EXPECT_EQ(program.title(), u"Untitled Program"_qs);
    EXPECT_EQ(program.startUtc(), utc(1970, 1, 1));
    // A missing end becomes the start plus 30 minutes, here counted from the default start at the
    // epoch.
    EXPECT_EQ(program.endUtc(), utc(1970, 1, 1, 0, 30));
    for (const auto &optional : {program.subtitle(), program.description(), program.category(), program.language(),
                                 program.rawStartText(), program.rawEndText(), program.timestampSourceLabel()})
        EXPECT_FALSE(optional.has_value());
}

// Numbers and booleans turn into their text (42, 1.5, true), while null, arrays and objects count
// as missing. Texts are not trimmed, so the blanks around the language stay, and the unknown key
// is ignored.
TEST(EpgProgramTest, ReadingTakesScalarsAsTextAndBadInstantsAsMissing) {
    // This zone is UTC+1 on 1 March. Without a fixed zone the expected start would depend on the
    // machine.
    ScopedTimeZone scope("CET-1CEST,M3.5.0,M10.5.0/3");
    const Json object = Json::parse(R"({
        "id": 42, "channelId": null, "title": "", "subtitle": 1.5, "description": true, "category": [],
        "language": "  de ", "startUtc": "2025-03-01T18:30:00", "endUtc": "soon",
        "rawStartText": "x", "rawEndText": null, "timestampSourceLabel": {}, "extra": 1})");
    const EpgProgram program = EpgProgram::fromJson(object);
    EXPECT_EQ(program.id(), u"42"_qs);
    EXPECT_EQ(program.channelId(), u""_qs);
    EXPECT_EQ(program.title(), u""_qs);
    EXPECT_EQ(program.subtitle(), u"1.5"_qs);
    EXPECT_EQ(program.description(), u"true"_qs);
    EXPECT_FALSE(program.category().has_value());
    EXPECT_EQ(program.language(), u"  de "_qs);
    // No designator: local time, converted to UTC.
    EXPECT_EQ(program.startUtc(), utc(2025, 3, 1, 17, 30));
    // The end text "soon" is no instant, so the end is again the start plus 30 minutes: 17:30
    // gives 18:00.
    EXPECT_EQ(program.endUtc(), utc(2025, 3, 1, 18));
    EXPECT_EQ(program.rawStartText(), u"x"_qs);
    EXPECT_FALSE(program.rawEndText().has_value());
    EXPECT_FALSE(program.timestampSourceLabel().has_value());
}

TEST(EpgProgramTest, WritesKeysInOrderAndReadsItsOwnFormBack) {
    EpgProgram::Fields f;
    f.id = u"xmltv_a_1_1"_qs;
    f.channelId = u"a"_qs;
    f.title = u"News \u2013 Late"_qs;
    f.description = u"desc"_qs;
    // Shows the width of the written fraction: microseconds appear in full as .123456, while the
    // whole second of the end appears as .000.
    f.startUtc = utc(2025, 3, 1, 18, 30) + 123456us;
    f.endUtc = utc(2025, 3, 1, 19);
    f.rawStartText = u"20250301183000 +0000"_qs;
    f.rawEndText = u"20250301190000 +0000"_qs;
    f.timestampSourceLabel = u"XMLTV start / stop attribute"_qs;
    const EpgProgram program(f);
    const Json written = program.toJson();
    // Comparing bytes fixes the order of the keys, an explicit null for each absent text, and the
    // en dash written as UTF-8 instead of as an escape.
    EXPECT_EQ(json::dump(written),
              QByteArray(R"({"id":"xmltv_a_1_1","channelId":"a","title":"News – Late","subtitle":null,)"
                         R"("description":"desc","category":null,"language":null,)"
                         R"("startUtc":"2025-03-01T18:30:00.123456Z","endUtc":"2025-03-01T19:00:00.000Z",)"
                         R"("rawStartText":"20250301183000 +0000","rawEndText":"20250301190000 +0000",)"
                         R"("timestampSourceLabel":"XMLTV start / stop attribute"})"));
    // Reading and writing once more must lose nothing, the microseconds and the nulls included.
    EXPECT_EQ(EpgProgram::fromJson(written).toJson(), written);
}

} // namespace
} // namespace nimbral
