/*
 * Exercises a channel's programme schedule: what airs now and next, when the fetched data expires,
 * which local days it covers, the list for one day, and its JSON form. Most tests build a schedule
 * through scheduleOf() and compare programmes by id. Day questions depend on the time zone in
 * force, so those tests set a ScopedTimeZone first and only then turn wall times into instants;
 * the reverse order would read them under the wrong zone. Two results are remembered inside the
 * schedule, the available dates and the latest day's list, and the tests compare addresses to see
 * that they are reused.
 */
#include "domain/models/channel_epg_schedule.h"

#include "domain/models/epg_test_support.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <thread>

namespace nimbral {
namespace {

using json::Json;
using namespace epg_test;
using testing::ScopedTimeZone;
using namespace std::chrono_literals;

// Without a fetch time the schedule carries a default Instant, which the expiry test relies on as
// "never fetched".
ChannelEpgSchedule scheduleOf(EpgProgramList programs, Instant fetchedAt = Instant()) {
    ChannelEpgSchedule::Fields f;
    f.sourceId = u"src_1"_qs;
    f.channelId = u"c1"_qs;
    f.programs = std::make_shared<const EpgProgramList>(std::move(programs));
    f.fetchedAtUtc = fetchedAt;
    return ChannelEpgSchedule(std::move(f));
}

// Reduces a programme to its id while keeping "no programme" distinct from an empty id.
std::optional<QString> idOf(const std::optional<EpgProgram> &program) {
    if (!program) return std::nullopt;
    return program->id();
}

QStringList idsOf(const EpgProgramList &programs) {
    QStringList ids;
    for (const EpgProgram &program : programs)
        ids.append(program.id());
    return ids;
}

TEST(ChannelEpgScheduleTest, NowAndNextAtTheBoundaries) {
    const ChannelEpgSchedule schedule = scheduleOf({
        programme(u"A"_qs, utc(2025, 3, 1, 10), utc(2025, 3, 1, 11)),
        programme(u"B"_qs, utc(2025, 3, 1, 11), utc(2025, 3, 1, 12)),
    });
    struct Case {
        Instant t;
        std::optional<QString> now;
        std::optional<QString> next;
    };
    // A programme covers its start but not its end: at 11:00 A is over and B airs, and at 12:00
    // nothing does. The toLocal() row asks about the same moment in local form and must get the
    // same answer.
    const Case cases[] = {
        {utc(2025, 3, 1, 9), std::nullopt, u"A"_qs}, // nothing airs: the first start at or after t
        {utc(2025, 3, 1, 10, 15), u"A"_qs, u"B"_qs},       {utc(2025, 3, 1, 10, 59, 59), u"A"_qs, u"B"_qs},
        {utc(2025, 3, 1, 11), u"B"_qs, std::nullopt},      {utc(2025, 3, 1, 11).toLocal(), u"B"_qs, std::nullopt},
        {utc(2025, 3, 1, 12), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t.toIso().toStdString());
        EXPECT_EQ(idOf(schedule.nowPlayingAt(c.t)), c.now);
        EXPECT_EQ(idOf(schedule.nextProgramAt(c.t)), c.next);
    }
}

TEST(ChannelEpgScheduleTest, NextNeverRepeatsTheCurrentId) {
    const ChannelEpgSchedule schedule = scheduleOf({
        programme(u"A"_qs, utc(2025, 3, 1, 10), utc(2025, 3, 1, 11), u"first"_qs),
        programme(u"A"_qs, utc(2025, 3, 1, 11), utc(2025, 3, 1, 12), u"same id"_qs),
        programme(u"C"_qs, utc(2025, 3, 1, 12), utc(2025, 3, 1, 13)),
    });
    // At 10:30 the first A airs. The entry at 11:00 has the same id and is passed over, so the
    // answer is C at 12:00.
    EXPECT_EQ(schedule.nextProgramAt(utc(2025, 3, 1, 10, 30))->startUtc(), utc(2025, 3, 1, 12));
    const ChannelEpgSchedule empty = scheduleOf({});
    EXPECT_FALSE(empty.nowPlayingAt(utc(2025, 3, 1)).has_value());
    EXPECT_FALSE(empty.nextProgramAt(utc(2025, 3, 1)).has_value());
    EXPECT_FALSE(empty.hasPrograms());
}

TEST(ChannelEpgScheduleTest, ExpiryAndAgeAgainstTheFetchTime) {
    // The fetch time goes in as local time, and the getter must still return a value equal to the
    // UTC one.
    const ChannelEpgSchedule schedule = scheduleOf({}, utc(2025, 3, 1, 12).toLocal());
    EXPECT_EQ(schedule.fetchedAtUtc(), utc(2025, 3, 1, 12));
    struct Case {
        Instant now;
        bool expired;
        std::chrono::microseconds age;
    };
    // Fetched at 12:00 with a lifetime of 1800 seconds: at 12:29:59 the age is 1799 seconds and
    // the data is still good.
    const Case cases[] = {
        {utc(2025, 3, 1, 12, 29, 59), false, 1799s},
        {utc(2025, 3, 1, 12, 30), true, 1800s}, // an age equal to the lifetime has expired
        {utc(2025, 3, 1, 11), false, 0s},       // a fetch time in the future: no negative age
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toIso().toStdString());
        EXPECT_EQ(schedule.isExpiredAt(c.now, 1800s), c.expired);
        EXPECT_EQ(schedule.cacheAgeAt(c.now), c.age);
    }
    EXPECT_TRUE(scheduleOf({}).isExpiredAt(utc(2025, 3, 1), 7200s)); // never fetched: the Unix epoch
}

TEST(ChannelEpgScheduleTest, LocalDaysOfOneProgramme) {
    struct Case {
        const char *what;
        Instant start;
        Instant end;
        // Number of local dates touched, capped at 14. The 30-day programme touches 31 dates but
        // yields 14, and one that ends exactly at midnight does not count the day beginning there.
        int days;
    };
    for (const char *zone : kTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone scope(zone);
        // Built inside the loop, after the zone is set, because local() reads wall times under the
        // zone in force. The 9th of March and the 26th of October 2025 are the Sundays on which US
        // and central European rules change the clocks.
        const Case cases[] = {
            {"ends exactly at midnight", local(2025, 3, 1, 23), local(2025, 3, 2), 1},
            {"ends one minute after midnight", local(2025, 3, 1, 23), local(2025, 3, 2, 0, 1), 2},
            {"a 30-day programme", local(2025, 3, 1, 12), local(2025, 3, 31, 12), 14},
            {"across the spring change", local(2025, 3, 8, 22), local(2025, 3, 10, 1), 3},
            {"across the autumn change", local(2025, 10, 25, 20), local(2025, 10, 27, 1), 3},
            {"over the end of a month", local(2025, 4, 30, 20), local(2025, 5, 1, 2), 2},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const ChannelEpgSchedule schedule = scheduleOf({programme(u"p"_qs, c.start, c.end)});
            const std::vector<Instant> &dates = schedule.availableLocalDates();
            // Has to be an ASSERT, since the loop below indexes up to the expected count and would
            // run past a shorter list.
            ASSERT_EQ(static_cast<int>(dates.size()), c.days);
            const DateTimeFields first = c.start.toLocal().fields();
            // The day number may run past the end of the month, and localMidnight is relied on to
            // carry it over: 30 April plus 1 asks for day 31 and must mean 1 May.
            for (int i = 0; i < c.days; ++i) {
                // Calendar days, each at its own local midnight, never fixed 24-hour steps.
                EXPECT_EQ(dates[i], Instant::localMidnight(first.year, first.month, first.day + i));
                EXPECT_FALSE(dates[i].isUtc());
            }
        }
    }
}

TEST(ChannelEpgScheduleTest, AvailableDatesAreSortedWithoutRepeatsAndComputedOnce) {
    ScopedTimeZone scope("CET-1CEST,M3.5.0,M10.5.0/3");
    // Out of order on purpose: the list is sorted by instant, not by the order met.
    const ChannelEpgSchedule schedule = scheduleOf({
        programme(u"c"_qs, local(2025, 3, 3, 10), local(2025, 3, 3, 11)),
        programme(u"a"_qs, local(2025, 3, 1, 10), local(2025, 3, 1, 11)),
        programme(u"b"_qs, local(2025, 3, 1, 12), local(2025, 3, 2, 1)),
    });
    // Met in the order given, the days would be 3, 1, 1 and 2 March, since b runs past midnight
    // into the 2nd. Sorting and dropping the repeat leaves three.
    const std::vector<Instant> expected{local(2025, 3, 1), local(2025, 3, 2), local(2025, 3, 3)};
    EXPECT_EQ(schedule.availableLocalDates(), expected);
    // Equal addresses show that the second call returns the stored vector and not a new one.
    EXPECT_EQ(&schedule.availableLocalDates(), &schedule.availableLocalDates());
    EXPECT_TRUE(scheduleOf({}).availableLocalDates().empty());
}

TEST(ChannelEpgScheduleTest, ADayRunsFromLocalMidnightToTheNextLocalMidnight) {
    // Local wall times, read under the case's zone.
    struct Wall {
        // Plain numbers and not instants, because the table below is built before any case's zone
        // is in force.
        int year, month, day, hour, minute;
        // Call this only while the case's ScopedTimeZone is alive.
        Instant read() const { return local(year, month, day, hour, minute); }
    };
    struct Case {
        const char *zone;
        const char *what;
        Wall day;
        Wall start;
        Wall end;
        bool onDay;
    };
    // In this notation the offset sign is reversed, so -1 means one hour ahead of UTC. Summer time
    // runs from the last Sunday of March to the last Sunday of October, the 30th and the 26th in
    // 2025.
    const char *cet = "CET-1CEST,M3.5.0,M10.5.0/3";
    // Five hours behind UTC, with both changes at midnight. On 9 March the clock jumps from 00:00
    // to 01:00; on 2 November it falls from 01:00 back to 00:00, so that day has 25 hours and
    // passes 00:00 twice.
    const char *midnightChanges = "XST5XDT,M3.2.0/0,M11.1.0/1";
    // A programme is on the day if it starts before the day's end and ends after its start;
    // touching either edge is not enough. The first row asks with 12:00, since any time within a
    // day stands for that day. In the row just before the short day, the end at 01:00 is the very
    // moment 9 March begins, so it does not count.
    const Case cases[] = {
        {"UTC0", "ends at the day's start", {2025, 3, 1, 12, 0}, {2025, 2, 28, 23, 0}, {2025, 3, 1, 0, 0}, false},
        {"UTC0", "starts at the next day's start", {2025, 3, 1, 0, 0}, {2025, 3, 2, 0, 0}, {2025, 3, 2, 1, 0}, false},
        {"UTC0", "overlaps the day's last minute", {2025, 3, 1, 0, 0}, {2025, 3, 1, 23, 59}, {2025, 3, 2, 1, 0}, true},
        // A 23-hour day: a window of a fixed 24 hours would reach 00:30 of the next day.
        {cet, "after the short day", {2025, 3, 30, 0, 0}, {2025, 3, 31, 0, 30}, {2025, 3, 31, 1, 0}, false},
        {cet, "last minutes of the short day", {2025, 3, 30, 0, 0}, {2025, 3, 30, 23, 30}, {2025, 3, 31, 0, 0}, true},
        // A 25-hour day: a window of a fixed 24 hours would end at 23:00.
        {cet, "last hour of the long day", {2025, 10, 26, 0, 0}, {2025, 10, 26, 23, 30}, {2025, 10, 27, 0, 0}, true},
        // No 00:00 on 9 March: the day starts at the change, 01:00.
        {midnightChanges,
         "first minutes of a day without midnight",
         {2025, 3, 9, 0, 0},
         {2025, 3, 9, 1, 0},
         {2025, 3, 9, 1, 30},
         true},
        {midnightChanges,
         "just before the short day",
         {2025, 3, 9, 0, 0},
         {2025, 3, 8, 23, 30},
         {2025, 3, 9, 1, 0},
         false},
        {midnightChanges, "after the short day", {2025, 3, 9, 0, 0}, {2025, 3, 10, 0, 30}, {2025, 3, 10, 1, 0}, false},
        {midnightChanges,
         "last hour of the long day",
         {2025, 11, 2, 0, 0},
         {2025, 11, 2, 23, 30},
         {2025, 11, 3, 0, 0},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + ": " + c.what);
        ScopedTimeZone scope(c.zone);
        // The three wall times are read here, below the zone change, so they follow the case's
        // rules.
        const ChannelEpgSchedule schedule = scheduleOf({programme(u"p"_qs, c.start.read(), c.end.read())});
        // A day without programmes gives an empty list and not a null pointer, so the result can
        // be dereferenced directly.
        EXPECT_EQ(schedule.programsOnLocalDate(c.day.read())->size(), c.onDay ? 1u : 0u);
    }
}

TEST(ChannelEpgScheduleTest, TheOneDayMemoReturnsTheSameListUntilAnotherDayIsAsked) {
    ScopedTimeZone scope("CET-1CEST,M3.5.0,M10.5.0/3");
    const ChannelEpgSchedule schedule = scheduleOf({
        programme(u"a"_qs, local(2025, 3, 1, 10), local(2025, 3, 1, 11)),
        programme(u"b"_qs, local(2025, 3, 1, 23), local(2025, 3, 2, 1)),
        programme(u"c"_qs, local(2025, 3, 2, 9), local(2025, 3, 2, 10)),
    });
    // The memo stays empty until the first day is asked for.
    EXPECT_FALSE(schedule.cachedDateKey().has_value());
    // Programme b runs from 23:00 to 01:00, so it belongs to this day's list and to the next day's
    // as well.
    const EpgProgramListPtr first = schedule.programsOnLocalDate(local(2025, 3, 1, 15));
    EXPECT_EQ(idsOf(*first), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(schedule.programsOnLocalDate(local(2025, 3, 1, 8)), first); // the very same list
    // The key is the local date written as one number: 2025 * 10000 + 3 * 100 + 1 = 20250301.
    EXPECT_EQ(schedule.cachedDateKey(), 20250301);

    const EpgProgramListPtr second = schedule.programsOnLocalDate(local(2025, 3, 2));
    EXPECT_EQ(idsOf(*second), (QStringList{u"b"_qs, u"c"_qs}));
    EXPECT_EQ(schedule.cachedDateKey(), 20250302);
    EXPECT_EQ(schedule.cachedDatePrograms(), second);
    // The first list is still held here, so its address cannot be reused and a differing pointer
    // really means a new list.
    EXPECT_NE(schedule.programsOnLocalDate(local(2025, 3, 1)), first); // computed afresh after the switch

    // An empty schedule answers with the shared empty list and leaves the memo alone.
    const ChannelEpgSchedule empty = scheduleOf({});
    EXPECT_EQ(empty.programsOnLocalDate(local(2025, 3, 1)), empty.programsOnLocalDate(local(2025, 3, 2)));
    EXPECT_FALSE(empty.cachedDateKey().has_value());
}

TEST(ChannelEpgScheduleTest, QueriesFromSeveralThreadsAgree) {
    // Under UTC the local days match the UTC times used below. The zone is set before the threads
    // start and outlasts them, as they are joined in this scope.
    ScopedTimeZone scope("UTC0");
    EpgProgramList programs;
    // Hours beyond 23 roll over into the following days. The 72 one-hour programmes thus fill 1 to
    // 3 March with 24 each, and the last ends exactly at midnight, adding no fourth date.
    for (int hour = 0; hour < 72; ++hour)
        programs.push_back(programme(QString::number(hour), utc(2025, 3, 1, hour), utc(2025, 3, 1, hour + 1)));
    const ChannelEpgSchedule schedule = scheduleOf(std::move(programs));
    std::vector<std::thread> threads;
    // An array of real bools: each thread writes its own element without a lock. A
    // std::vector<bool> packs its elements into shared words, so the same writes would race.
    std::array<bool, 4> consistent{};
    for (int worker = 0; worker < 4; ++worker) {
        // The worker number is captured by value because the loop goes on changing it; the
        // schedule and the results are shared by reference.
        threads.emplace_back([&schedule, &consistent, worker] {
            bool ok = true;
            for (int round = 0; round < 200; ++round) {
                // Workers start on days 1, 2, 3 and 1 and move on each round, so they keep
                // replacing the one-day memo under each other.
                const int day = 1 + (round + worker) % 3;
                ok = ok && schedule.programsOnLocalDate(utc(2025, 3, day))->size() == 24;
                ok = ok && schedule.availableLocalDates().size() == 3;
            }
            consistent[static_cast<std::size_t>(worker)] = ok;
        });
    }
    // Joining comes before the results are read and before the schedule they refer to is
    // destroyed.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(consistent, (std::array<bool, 4>{true, true, true, true}));
}

TEST(ChannelEpgScheduleTest, RangeSummaryAndShortDateTimes) {
    for (const char *zone : kTimeZones) {
        SCOPED_TRACE(zone);
        ScopedTimeZone scope(zone);
        EXPECT_EQ(scheduleOf({}).formattedAvailableRangeSummary(), u"None (0 programs)"_qs);
        // Both ends are built as local times, so the expected text is the same under each zone.
        // The summary goes from the start of the programme to its end, here on the next date, and
        // says "programs" even for one.
        const ChannelEpgSchedule one =
            scheduleOf({programme(u"a"_qs, local(2025, 3, 1, 18, 30), local(2025, 3, 2, 0, 5))});
        EXPECT_EQ(one.formattedAvailableRangeSummary(), u"2025-03-01 18:30 \u2192 2025-03-02 00:05 (1 programs)"_qs);
        const ChannelEpgSchedule two = scheduleOf({programme(u"a"_qs, local(2025, 3, 1, 6), local(2025, 3, 1, 7)),
                                                   programme(u"b"_qs, local(2025, 3, 1, 7), local(2025, 3, 1, 8, 9))});
        EXPECT_EQ(two.formattedAvailableRangeSummary(), u"2025-03-01 06:00 \u2192 2025-03-01 08:09 (2 programs)"_qs);
    }
    // The value's own fields, no conversion.
    EXPECT_EQ(ChannelEpgSchedule::_formatLocalShortDateTime(utc(987, 1, 2, 3, 4)), u"0987-01-02 03:04"_qs);
}

TEST(ChannelEpgScheduleTest, AnEmptyObjectReadsWithTheDefaults) {
    // The programmes come as a map where a list is expected, which must read as no programmes and
    // not as an error. The other keys are missing, so the checks below see the defaults.
    const ChannelEpgSchedule schedule = ChannelEpgSchedule::fromJson(Json::parse(R"({"programs": {"a": 1}})"));
    EXPECT_EQ(schedule.sourceId(), u""_qs);
    EXPECT_EQ(schedule.channelId(), u""_qs);
    EXPECT_FALSE(schedule.matchedEpgChannelId().has_value());
    EXPECT_EQ(schedule.matchMethod(), EpgMatchMethod::none);
    EXPECT_EQ(schedule.fetchedAtUtc(), utc(1970, 1, 1));
    EXPECT_FALSE(schedule.epgSourceTypeLabel().has_value());
    EXPECT_FALSE(schedule.requestOutcomeSummary().has_value());
    EXPECT_FALSE(schedule.hasPrograms());
}

TEST(ChannelEpgScheduleTest, WrittenAndReadBackItKeepsEveryFieldAndTheProgrammeOrder) {
    ChannelEpgSchedule::Fields f;
    f.sourceId = u"src_9"_qs;
    f.channelId = u"c9"_qs;
    f.matchedEpgChannelId = u"Guide.Nine"_qs;
    f.matchMethod = EpgMatchMethod::tvgIdExact;
    // The ids run against the times on purpose: reading back in order 2, 1 shows that nothing
    // sorts by id.
    f.programs = std::make_shared<const EpgProgramList>(EpgProgramList{
        programme(u"2"_qs, utc(2025, 3, 1, 10), utc(2025, 3, 1, 11), u"Second"_qs),
        programme(u"1"_qs, utc(2025, 3, 1, 11), utc(2025, 3, 1, 12), u"First"_qs),
    });
    // The 5 milliseconds check that the fraction is written with leading zeros, as .005, and
    // survives the reading.
    f.fetchedAtUtc = utc(2025, 3, 1, 9, 30) + 5ms;
    f.epgSourceTypeLabel = u"XMLTV"_qs;
    f.sanitizedSourceIdentifier = u"HTTP • guide.example"_qs;
    // Absent, yet the key is still written, with null as its value.
    f.providerTimezone = std::nullopt;
    f.requestOutcomeSummary = u"2 programs"_qs;
    const ChannelEpgSchedule original(std::move(f));

    const Json written = original.toJson();
    QStringList keys;
    for (const auto &[key, value] : written.items())
        keys.append(QString::fromStdString(key));
    // This order is not alphabetical, so the check also fails if the JSON object sorts its keys
    // instead of keeping them as inserted.
    EXPECT_EQ(keys, (QStringList{u"sourceId"_qs, u"channelId"_qs, u"matchedEpgChannelId"_qs, u"matchMethod"_qs,
                                 u"fetchedAtUtc"_qs, u"epgSourceTypeLabel"_qs, u"sanitizedSourceIdentifier"_qs,
                                 u"providerTimezone"_qs, u"requestOutcomeSummary"_qs, u"programs"_qs}));
    EXPECT_EQ(written["matchMethod"], "tvgIdExact");
    EXPECT_EQ(written["fetchedAtUtc"], "2025-03-01T09:30:00.005Z");
    EXPECT_TRUE(written["providerTimezone"].is_null());

    const ChannelEpgSchedule read = ChannelEpgSchedule::fromJson(written);
    EXPECT_EQ(read.sourceId(), u"src_9"_qs);
    EXPECT_EQ(read.channelId(), u"c9"_qs);
    EXPECT_EQ(read.matchedEpgChannelId(), u"Guide.Nine"_qs);
    EXPECT_EQ(read.matchMethod(), EpgMatchMethod::tvgIdExact);
    EXPECT_EQ(read.fetchedAtUtc(), original.fetchedAtUtc());
    EXPECT_EQ(read.epgSourceTypeLabel(), u"XMLTV"_qs);
    EXPECT_EQ(read.sanitizedSourceIdentifier(), u"HTTP • guide.example"_qs);
    EXPECT_FALSE(read.providerTimezone().has_value());
    EXPECT_EQ(read.requestOutcomeSummary(), u"2 programs"_qs);
    EXPECT_EQ(idsOf(*read.programs()), (QStringList{u"2"_qs, u"1"_qs}));
    // Writing the read copy again must give the same JSON, which also covers the programme fields
    // not compared one by one above.
    EXPECT_EQ(read.toJson(), written);
}

} // namespace
} // namespace nimbral
