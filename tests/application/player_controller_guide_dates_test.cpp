/*
 * Tests which days the guide offers, which of them it shows and how the user moves between them.
 * Each test runs once per zone on the day its clocks spring forward, because day arithmetic based
 * on 24 hours would go wrong there. The rig fixes the clock at noon of that day and describes days
 * as offsets from it; tests put programmes into the cache or the shown schedule, then compare the
 * controller's days with expected local midnights. A chosen day is kept apart from the shown one,
 * which can fall back when the choice is unavailable.
 */
#include "application/player_controller.h"

#include "support/controller/guide_rig.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace nimbral {
namespace {

using testing::guideChannel;
using testing::GuideSource;
using testing::ScopedTimeZone;

// Two zones and the Sunday their clocks spring forward; in the second the change falls at midnight, so
// that day begins at 01:00.
struct Zone {
    const char *tz;
    int year, month, day;
};
const Zone kZones[] = {
    {"CET-1CEST,M3.5.0,M10.5.0/3", 2025, 3, 30},
    {"XST5XDT,M3.2.0/0,M11.1.0/1", 2025, 3, 9},
};

// Runs `check` once per zone, under that zone's rules.
template <typename Check> void inEachZone(Check check) {
    // The rig has to be built inside `check`, since its instants are computed from local time
    // while the zone is in force. An ASSERT that fails there leaves only the lambda, so the other
    // zone still runs.
    for (const Zone &zone : kZones) {
        SCOPED_TRACE(zone.tz);
        ScopedTimeZone tz(zone.tz);
        check(zone);
    }
}

// A guide over one channel, its clock at local noon of the zone's change day ("today"), and helpers for
// days counted from today.
struct DatesRig : testing::GuideRig {
    explicit DatesRig(const Zone &zone)
        : testing::GuideRig(GuideSource::none, kDefaultKey, {guideChannel("a", QStringLiteral("a.b"))}), zone(zone) {
        // Runs after the member `zone` is set, which at() reads. Noon lies well clear of the clock
        // change and of both midnights.
        rig.clock->set(at(0, 12));
    }

    // Counts calendar days, not multiples of 24 hours. The sum may pass the end of the month:
    // offset 3 from 30 March asks for day 33, which has to come out as 2 April.
    Instant day(int offset) const { return Instant::localMidnight(zone.year, zone.month, zone.day + offset); }
    Instant at(int offset, int hour) const {
        return Instant::fromLocalFields(zone.year, zone.month, zone.day + offset, hour);
    }
    static EpgProgram program(const QString &id, const Instant &start, const Instant &end) {
        EpgProgram::Fields fields;
        fields.id = id;
        fields.title = id;
        fields.startUtc = start.toUtc();
        fields.endUtc = end.toUtc();
        return EpgProgram(fields);
    }
    // Programmes of the feed channel "a.b" as the source's whole cache.
    void cachePrograms(const std::vector<std::pair<Instant, Instant>> &spans) {
        auto programs = std::make_shared<EpgProgramList>();
        for (const auto &[start, end] : spans)
            programs->push_back(program(QStringLiteral("p%1").arg(programs->size() + 1), start, end));
        auto byChannel = std::make_shared<EpgProgramsByChannelId>();
        // The list is filed under the feed's channel id "a.b", the tvg id of channel "a", not
        // under "a" itself.
        byChannel->insertOrAssign(QStringLiteral("a.b"), programs);
        cacheRecord(kDefaultKey, SourceEpgCacheSnapshot({kDefaultKey, now(), nullptr, byChannel, nullptr}));
    }
    // One programme a day, 10:00 to 11:00, on each day given.
    void cacheDays(std::initializer_list<int> offsets) {
        std::vector<std::pair<Instant, Instant>> spans;
        for (const int offset : offsets)
            spans.emplace_back(at(offset, 10), at(offset, 11));
        cachePrograms(spans);
    }

    // The text form makes a failed comparison readable and keeps the order, so the tests also
    // check that days come sorted and without repeats.
    QStringList shown() const {
        QStringList dates;
        for (const Instant &date : *controller.availableTvGuideDates())
            dates.append(date.toIso());
        return dates;
    }
    QStringList days(std::initializer_list<int> offsets) const {
        QStringList dates;
        for (const int offset : offsets)
            dates.append(day(offset).toIso());
        return dates;
    }
    QString selected() const { return controller.selectedTvGuideDate().toIso(); }

    Zone zone;
};

// Today is offered even without a programme, and with one day alone neither step moves or
// notifies.
TEST(PlayerControllerGuideDates, NothingKnownGivesTodayAlone) {
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        EXPECT_EQ(guide.shown(), guide.days({0}));
        EXPECT_EQ(guide.selected(), guide.day(0).toIso());
        EXPECT_FALSE(guide.controller.canSelectPreviousTvGuideDate());
        EXPECT_FALSE(guide.controller.canSelectNextTvGuideDate());
        guide.controller.selectPreviousTvGuideDate();
        guide.controller.selectNextTvGuideDate();
        EXPECT_EQ(guide.rig.notifications(), 0);
    });
}

TEST(PlayerControllerGuideDates, YesterdayEveningToTomorrowMorningGivesThreeDaysAndBackStopsAtYesterday) {
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        // Yesterday's programme only in the shown schedule, the rest only in the cache: both count.
        guide.controller.m_guideChannelSchedule = testing::storedSchedule(
            DatesRig::kDefaultKey, "a", guide.now(),
            std::make_shared<const EpgProgramList>(
                EpgProgramList{DatesRig::program("late", guide.at(-1, 23), guide.at(-1, 23) + std::chrono::hours(1))}));
        // The second span crosses midnight from 23:00 to 01:00, and that last hour is what makes
        // tomorrow available.
        guide.cachePrograms({{guide.at(0, 12), guide.at(0, 23)}, {guide.at(0, 23), guide.at(1, 1)}});

        EXPECT_EQ(guide.shown(), guide.days({-1, 0, 1}));
        // The returned pointers are compared, not the dates: with unchanged data the same list is
        // handed out again.
        EXPECT_EQ(guide.controller.availableTvGuideDates(), guide.controller.availableTvGuideDates());
        EXPECT_EQ(guide.selected(), guide.day(0).toIso());
        EXPECT_TRUE(guide.controller.canSelectPreviousTvGuideDate());
        EXPECT_TRUE(guide.controller.canSelectNextTvGuideDate());

        guide.controller.selectPreviousTvGuideDate();
        EXPECT_EQ(guide.rig.notifications(), 1);
        EXPECT_EQ(guide.selected(), guide.day(-1).toIso());
        EXPECT_FALSE(guide.controller.canSelectPreviousTvGuideDate());
        guide.controller.selectPreviousTvGuideDate();
        EXPECT_EQ(guide.rig.notifications(), 1);
        EXPECT_EQ(guide.selected(), guide.day(-1).toIso());
    });
}

TEST(PlayerControllerGuideDates, DaysOnlyAfterTodayShowTheFirstOfThem) {
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        // Given in reverse to show that the result is sorted. Today has no programmes here and is
        // not added, so day 2, the first one, is shown.
        guide.cacheDays({3, 2});
        EXPECT_EQ(guide.shown(), guide.days({2, 3}));
        EXPECT_EQ(guide.selected(), guide.day(2).toIso());
        EXPECT_FALSE(guide.controller.canSelectPreviousTvGuideDate());
        EXPECT_TRUE(guide.controller.canSelectNextTvGuideDate());
    });
}

TEST(PlayerControllerGuideDates, AProgrammeEndingAtLocalMidnightAddsNoDay) {
    inEachZone([](const Zone &zone) {
        struct Case {
            int startDay;
            int endMidnight;
        };
        // Ending at today's midnight (the change instant in the second zone), and at tomorrow's.
        for (const Case c : {Case{-1, 0}, Case{0, 1}}) {
            SCOPED_TRACE(c.startDay);
            DatesRig guide(zone);
            // The end is exclusive: 22:00 to the next day's first instant occupies the start day
            // only. Treating the end as part of the programme would add an empty day.
            guide.cachePrograms({{guide.at(c.startDay, 22), guide.day(c.endMidnight)}});
            EXPECT_EQ(guide.shown(), guide.days({c.startDay}));
        }
    });
}

TEST(PlayerControllerGuideDates, MovingWalksTheAvailableDaysOnly) {
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        // Weekdays count from Monday as 1 to Sunday as 7; the offsets 1 and 3 mean Monday and
        // Wednesday only because today is a Sunday.
        ASSERT_EQ(guide.day(0).fields().weekday, 7);
        guide.cacheDays({1, 3}); // Monday and Wednesday
        EXPECT_EQ(guide.selected(), guide.day(1).toIso());

        guide.controller.selectNextTvGuideDate();
        EXPECT_EQ(guide.selected(), guide.day(3).toIso());
        EXPECT_EQ(guide.day(3).fields().weekday, 3);
        EXPECT_FALSE(guide.controller.canSelectNextTvGuideDate());
        guide.controller.selectNextTvGuideDate();
        EXPECT_EQ(guide.rig.notifications(), 1);
    });
}

TEST(PlayerControllerGuideDates, OnlyAnotherAvailableDayIsSelectedAndNotified) {
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        guide.cacheDays({0, 1});

        guide.controller.selectTvGuideDate(guide.at(2, 15)); // no programmes that day
        guide.controller.selectTvGuideDate(guide.at(0, 8));  // the day shown
        EXPECT_EQ(guide.rig.notifications(), 0);
        // Picking the day already shown does not pin it: with no stored choice the shown day still
        // moves on with the clock.
        EXPECT_EQ(guide.controller.m_chosenTvGuideDate, std::nullopt);

        // Any time of the day chooses its local midnight.
        guide.controller.selectTvGuideDate(guide.at(1, 15));
        EXPECT_EQ(guide.rig.notifications(), 1);
        // 15:00 is reduced to the start of its day, which makes the choice comparable with the
        // available days.
        EXPECT_EQ(guide.controller.m_chosenTvGuideDate, guide.day(1));
        EXPECT_EQ(guide.selected(), guide.day(1).toIso());
    });
}

TEST(PlayerControllerGuideDates, JumpingToNowShowsTodayAndTheProgrammeOnAirWhenThereIsOne) {
    using namespace std::chrono_literals;
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        const EpgProgram picked = DatesRig::program("picked", guide.at(1, 10), guide.at(1, 11));
        // On air from 11:50 to 12:20, around the rig's noon; the picked programme is tomorrow's,
        // so the jump has both a day and a programme to change.
        const EpgProgram onAir = DatesRig::program("on-air", guide.now() - 10min, guide.now() + 20min);
        guide.controller.m_guideChannelSchedule =
            testing::storedSchedule(DatesRig::kDefaultKey, "a", guide.now(),
                                    std::make_shared<const EpgProgramList>(EpgProgramList{onAir, picked}));
        guide.controller.m_chosenTvGuideDate = guide.day(1);
        guide.controller.m_selectedProgram = picked;

        guide.controller.jumpTvGuideToNow();
        EXPECT_EQ(guide.controller.m_chosenTvGuideDate, guide.day(0));
        EXPECT_EQ(guide.controller.selectedProgram()->id(), u"on-air");
        EXPECT_EQ(guide.controller.tvGuideJumpToNowRevision(), 1);
        // Day, programme and revision change together under one notification.
        EXPECT_EQ(guide.rig.notifications(), 1);

        // Later, with nothing on air: the programme stays, the revision still moves.
        guide.controller.m_selectedProgram = picked;
        // By 20:00 the first programme is over and the other starts tomorrow, so there is nothing
        // to switch to.
        guide.rig.clock->set(guide.at(0, 20));
        guide.controller.jumpTvGuideToNow();
        EXPECT_EQ(guide.controller.selectedProgram()->id(), u"picked");
        EXPECT_EQ(guide.controller.tvGuideJumpToNowRevision(), 2);
        EXPECT_EQ(guide.rig.notifications(), 2);
    });
}

TEST(PlayerControllerGuideDates, WithoutAChosenDayTheShownDayFollowsTheClockPastMidnight) {
    using namespace std::chrono_literals;
    inEachZone([](const Zone &zone) {
        DatesRig empty(zone);
        empty.rig.clock->set(empty.at(-1, 23) + 30min);
        EXPECT_EQ(empty.shown(), empty.days({-1}));
        // One real hour after 23:30 is 00:30 in the first zone, but 01:30 in the second, where the
        // hour after midnight does not exist.
        empty.rig.clock->advance(1h);
        EXPECT_EQ(empty.shown(), empty.days({0}));

        DatesRig guide(zone);
        guide.cacheDays({-1, 0});
        guide.rig.clock->set(guide.at(-1, 23) + 30min);
        EXPECT_EQ(guide.selected(), guide.day(-1).toIso());
        guide.rig.clock->advance(1h);
        EXPECT_EQ(guide.selected(), guide.day(0).toIso());
    });
}

TEST(PlayerControllerGuideDates, AChosenDayThatIsGoneFallsBackAndIsShownAgainWhenBack) {
    inEachZone([](const Zone &zone) {
        DatesRig guide(zone);
        guide.cacheDays({0, 1, 2});
        const SourceEpgCacheSnapshotPtr threeDays = *guide.controller.epgCacheBySource().find(DatesRig::kDefaultKey);
        guide.controller.selectTvGuideDate(guide.day(2));

        guide.cacheDays({0, 1});
        EXPECT_EQ(guide.selected(), guide.day(0).toIso()); // today
        guide.cacheDays({1});
        EXPECT_EQ(guide.selected(), guide.day(1).toIso()); // the first day
        // The fallback changes what is shown but leaves the choice stored, which is what lets day
        // 2 return with its programmes.
        EXPECT_EQ(guide.controller.m_chosenTvGuideDate, guide.day(2));

        guide.cacheRecord(DatesRig::kDefaultKey, *threeDays);
        EXPECT_EQ(guide.selected(), guide.day(2).toIso());
    });
}

} // namespace
} // namespace nimbral
