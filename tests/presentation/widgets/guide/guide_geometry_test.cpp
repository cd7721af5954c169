/*
 * Checks the arithmetic that places guide content on a horizontal time axis of 4 units per minute.
 * A day axis is built first from a local date; cells, slot labels and the limits of the now pill
 * are then derived from it. Nearly all times are local, so a test sets a time zone before it
 * builds any instant or axis. The remaining tests cover culling, column width and scroll targets,
 * which work on plain numbers with lower and upper limits.
 */
#include "presentation/widgets/guide/guide_geometry.h"

#include "domain/models/epg_test_support.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <optional>

namespace nimbral {
namespace {

namespace geo = GuideGeometry;
using epg_test::local;
using epg_test::programme;
using testing::ScopedTimeZone;

// Both are POSIX zone rules, so the change dates are fixed by the string. This one moves from
// 02:00 to 03:00 on the last Sunday of March and from 03:00 back to 02:00 on the last Sunday of
// October.
constexpr const char *kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Here the clock changes at midnight itself: 00:00 becomes 01:00 on the second Sunday of March,
// and 01:00 becomes 00:00 on the first Sunday of November. A day can thus lack its midnight or
// have it twice.
constexpr const char *kMidnightChanges = "XST5XDT,M3.2.0/0,M11.1.0/1";

// Holds clock fields and not an instant, so that one table can be reused under several zones. Call
// instant() only while the intended zone is in force, because the conversion happens then.
struct LocalTime {
    int year, month, day, hour, minute, second = 0;
    Instant instant() const { return local(year, month, day, hour, minute, second); }
};

TEST(GuideGeometryTest, ProgrammeCellsOnAnOrdinaryDay) {
    struct Case {
        const char *name;
        LocalTime start;
        LocalTime end;
        int day; // of June 2025
        std::optional<geo::Cell> expected;
    };
    // A cell is x and width, clipped to the day. 23:30 is minute 1410, so x is 5640, and the 30
    // minutes left give 120; the next day gets the other 90 minutes as 360. Times are cut to whole
    // minutes before the length is taken, so 10:00:10 to 10:00:50 has no length and no cell. The
    // 48 minimum applies after clipping: the last minute starts at 5756 and its cell reaches past
    // the axis end at 5760.
    const Case cases[] = {
        {"23:30–01:30 on its first day", {2025, 6, 10, 23, 30}, {2025, 6, 11, 1, 30}, 10, geo::Cell{5640, 120}},
        {"23:30–01:30 on the next day", {2025, 6, 10, 23, 30}, {2025, 6, 11, 1, 30}, 11, geo::Cell{0, 360}},
        {"five minutes get the minimum width", {2025, 6, 10, 10, 0}, {2025, 6, 10, 10, 5}, 10, geo::Cell{2400, 48}},
        {"seconds are truncated", {2025, 6, 10, 10, 0, 59}, {2025, 6, 10, 10, 30, 30}, 10, geo::Cell{2400, 120}},
        {"a whole day and more", {2025, 6, 9, 12, 0}, {2025, 6, 12, 0, 0}, 10, geo::Cell{0, 5760}},
        {"ending at the day's start", {2025, 6, 9, 23, 0}, {2025, 6, 10, 0, 0}, 10, std::nullopt},
        {"starting at the day's end", {2025, 6, 11, 0, 0}, {2025, 6, 11, 1, 0}, 10, std::nullopt},
        {"ended the day before", {2025, 6, 9, 18, 0}, {2025, 6, 9, 20, 0}, 10, std::nullopt},
        {"two days later", {2025, 6, 12, 10, 0}, {2025, 6, 12, 11, 0}, 10, std::nullopt},
        {"within one whole minute", {2025, 6, 10, 10, 0, 10}, {2025, 6, 10, 10, 0, 50}, 10, std::nullopt},
        {"the last minute of the day", {2025, 6, 10, 23, 59, 30}, {2025, 6, 11, 0, 30}, 10, geo::Cell{5756, 48}},
    };
    for (const char *zone : epg_test::kTimeZones) {
        const ScopedTimeZone scope(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.name);
            // Built inside the zone's scope for each case, as the same date begins at a different
            // instant in each zone.
            const geo::DayAxis axis = geo::dayAxisFor(local(2025, 6, c.day));
            EXPECT_EQ(axis.minutes, 1440);
            EXPECT_EQ(geo::cellFor(programme("p", c.start.instant(), c.end.instant()), axis), c.expected);
        }
    }
    const geo::Cell shortest{2400, 48};
    // Two units narrower than the cell itself, so neighbouring cells do not touch when drawn.
    EXPECT_DOUBLE_EQ(shortest.drawnWidth(), 46);
    EXPECT_DOUBLE_EQ((geo::Cell{5640, 120}.drawnWidth()), 118);
}

TEST(GuideGeometryTest, DaylightSavingDaysKeepEveryHourOnTheAxis) {
    struct Case {
        const char *name;
        const char *zone;
        LocalTime day;
        LocalTime start;
        LocalTime end;
        int64_t minutes;
        geo::Cell cell;
        int labelIndex;
        const char *label;
    };
    // Positions count elapsed minutes, not clock time. In spring 03:00 comes 120 minutes after
    // midnight, so x is 480 and label 4 reads 03:00. In autumn 23:00 comes 1440 minutes after
    // midnight, so x is 5760 on an axis of 6000, and labels 4 and 6 both read 02:00. With the
    // November midnight change, 01:30 is 150 minutes into the day, giving 600, and label 2 is the
    // second 00:00.
    const Case cases[] = {
        {"spring day: 03:00 follows 02:00 at x 480",
         kCentralEurope,
         {2025, 3, 30, 0, 0},
         {2025, 3, 30, 3, 0},
         {2025, 3, 30, 4, 0},
         1380,
         {480, 240},
         4,
         "03:00"},
        {"autumn day: the axis is 6000 wide",
         kCentralEurope,
         {2025, 10, 26, 0, 0},
         {2025, 10, 26, 23, 0},
         {2025, 10, 27, 0, 0},
         1500,
         {5760, 240},
         49,
         "23:30"},
        {"autumn day: the repeated hour is labelled again",
         kCentralEurope,
         {2025, 10, 26, 0, 0},
         {2025, 10, 26, 0, 0},
         {2025, 10, 26, 1, 0},
         1500,
         {0, 240},
         6,
         "02:00"},
        {"change at midnight: the day starts at 01:00",
         kMidnightChanges,
         {2025, 3, 9, 0, 0},
         {2025, 3, 9, 1, 0},
         {2025, 3, 9, 2, 0},
         1380,
         {0, 240},
         0,
         "01:00"},
        {"the hour after midnight repeats",
         kMidnightChanges,
         {2025, 11, 2, 0, 0},
         {2025, 11, 2, 1, 30},
         {2025, 11, 2, 2, 0},
         1500,
         {600, 120},
         2,
         "00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedTimeZone scope(c.zone);
        const geo::DayAxis axis = geo::dayAxisFor(c.day.instant());
        EXPECT_EQ(axis.minutes, c.minutes);
        EXPECT_DOUBLE_EQ(axis.width(), 4.0 * c.minutes);
        EXPECT_EQ(geo::cellFor(programme("p", c.start.instant(), c.end.instant()), axis), c.cell);
        const QStringList labels = geo::slotLabels(axis);
        // One label for each half hour that really passes: 46 for 1380 minutes and 50 for 1500. It
        // is an ASSERT because the next line indexes into the list.
        ASSERT_EQ(labels.size(), c.minutes / 30);
        EXPECT_EQ(labels.at(c.labelIndex), QString::fromLatin1(c.label));
    }
}

TEST(GuideGeometryTest, SlotLabelsOfAnOrdinaryDayAndTheirCache) {
    const ScopedTimeZone scope(kCentralEurope);
    const QStringList june = geo::slotLabels(geo::dayAxisFor(local(2025, 6, 10)));
    ASSERT_EQ(june.size(), 48);
    EXPECT_EQ(june.first(), u"00:00");
    EXPECT_EQ(june.at(1), u"00:30");
    EXPECT_EQ(june.at(29), u"14:30");
    EXPECT_EQ(june.last(), u"23:30");

    geo::SlotLabelCache cache;
    EXPECT_EQ(cache.labelsFor(local(2025, 6, 10)), june);
    EXPECT_EQ(cache.labelsFor(local(2025, 6, 10, 15, 0)), june); // any time of the same day
    // Index 3 is 01:30 and index 4 jumps to 03:00, so stale labels from June would fail both on
    // the count and on this entry.
    const QStringList &spring = cache.labelsFor(local(2025, 3, 30));
    EXPECT_EQ(spring.size(), 46); // another day replaces the labels
    EXPECT_EQ(spring.at(4), u"03:00");
    EXPECT_EQ(cache.labelsFor(local(2025, 6, 10)), june);
}

// The margin is 220 on each side: 1000 - 220 = 780 and 1000 + 800 + 220 = 2020. Both limits are
// inclusive, so a cell ending at 780 is kept and one ending at 779 is not. The last case is wider
// than the whole window and has neither edge inside it, yet must be kept.
TEST(GuideGeometryTest, CellsBeyondTheBuildMarginAreCulled) {
    struct Case {
        double x;
        double width;
        bool culled;
    };
    // Offset 1000 and viewport 800 keep x + w from 780 and x up to 2020.
    const Case cases[] = {
        {500, 200, true},  {580, 199, true},   {580, 200, false}, {2000, 100, false},
        {2020, 48, false}, {2020.5, 48, true}, {2100, 200, true}, {0, 5760, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " + " << c.width);
        EXPECT_EQ(geo::culled(c.x, c.width, 1000, 800), c.culled);
    }
}

TEST(GuideGeometryTest, ChannelColumnWidth) {
    struct Case {
        const char *name;
        double stored;
        double paneWidth;
        bool compact;
        double expected;
    };
    // The stored width is limited by 0.36 of the pane, by 340, and by 224 when compact, and is
    // then raised to at least 190. A pane of 700 allows 252. A pane of 500 would allow only 180,
    // so the minimum wins and gives 190.
    const Case cases[] = {
        {"1500 wide keeps 264", 264, 1500, false, 264},
        {"1000 wide is compact: 224", 264, 1000, true, 224},
        {"500 wide: 190", 264, 500, true, 190},
        {"a narrow stored width stays when compact", 200, 1000, true, 200},
        {"0.36 of the pane limits", 300, 700, false, 252},
        {"never wider than 340", 400, 3000, false, 340},
        {"never narrower than 190", 100, 3000, false, 190},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(geo::columnWidth(c.stored, c.paneWidth, c.compact), c.expected);
    }

    // Dragging adds the distance and keeps the sum between 190 and 340: 464 becomes 340, and 64
    // becomes 190.
    EXPECT_DOUBLE_EQ(geo::dragColumn(264, 200), 340);
    EXPECT_DOUBLE_EQ(geo::dragColumn(264, -200), 190);
    EXPECT_DOUBLE_EQ(geo::dragColumn(264, 10), 274);
    EXPECT_DOUBLE_EQ(geo::columnWidth(geo::dragColumn(264, 200), 1000, true), 224); // the cap still applies

    // The timeline gets what the column leaves, but at least 240: 400 - 264 would be only 136.
    EXPECT_DOUBLE_EQ(geo::timelineViewport(1200, 264), 936);
    EXPECT_DOUBLE_EQ(geo::timelineViewport(400, 264), 240);
}

TEST(GuideGeometryTest, NowPositionPillAndLine) {
    const ScopedTimeZone scope(kCentralEurope);
    struct Case {
        const char *name;
        LocalTime now;
        double x;
        double pill;
    };
    const geo::DayAxis june = geo::dayAxisFor(local(2025, 6, 10));
    // 14:30 is minute 870, so x is 3480, and the pill starts 28 to the left of it. Its position is
    // kept between 0 and the axis width less 56, which is 5704 here. On the spring day 04:30 is
    // only 210 minutes after midnight, so x is 840. That case still uses the June axis for the
    // pill, which does not matter because 812 is far from both limits.
    const Case cases[] = {
        {"14:30", {2025, 6, 10, 14, 30}, 3480, 3452},
        {"seconds do not count", {2025, 6, 10, 14, 30, 59}, 3480, 3452},
        {"23:59 keeps the pill inside", {2025, 6, 10, 23, 59}, 5756, 5704},
        {"00:05 keeps the pill at 0", {2025, 6, 10, 0, 5}, 20, 0},
        {"after the spring change the hour gone is not counted", {2025, 3, 30, 4, 30}, 840, 812},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double x = geo::nowX(c.now.instant());
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(geo::pillLeft(x, june), c.pill);
    }
    // A 25-hour day lets the pill go further.
    const geo::DayAxis autumn = geo::dayAxisFor(local(2025, 10, 26));
    // 23:59 is 1499 minutes into this day, so x is 5996. The pill limit grows with the axis to
    // 6000 - 56 = 5944.
    const double lateAutumn = geo::nowX(local(2025, 10, 26, 23, 59));
    EXPECT_DOUBLE_EQ(lateAutumn, 5996);
    EXPECT_DOUBLE_EQ(geo::pillLeft(lateAutumn, autumn), 5944);
    // UTC clock values are read in local time.
    EXPECT_DOUBLE_EQ(geo::nowX(Instant::fromUtcFields(2025, 6, 10, 12, 30)), 3480);

    struct LineCase {
        double offset;
        std::optional<double> x;
    };
    // The line stands at x less the offset plus the column width of 264, so offset 3000 gives 744.
    // Both edges of the 800 wide viewport still count as visible, and one unit beyond either gives
    // no line.
    const LineCase lines[] = {{3000, 744}, {3480, 264}, {2680, 1064}, {3481, std::nullopt}, {2679, std::nullopt}};
    for (const LineCase &c : lines) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(geo::nowLineX(3480, c.offset, 800, 264), c.x);
    }
}

TEST(GuideGeometryTest, TodayIsTheLocalCalendarDay) {
    // Has to come before the table, because local() converts with the zone in force when the table
    // is filled.
    const ScopedTimeZone scope(kCentralEurope);
    struct Case {
        const char *name;
        Instant selected;
        Instant now;
        bool today;
    };
    // In June this zone is two hours ahead of UTC, so 22:30 UTC on the 10th is 00:30 on the 11th.
    // That instant counts as today for the 11th and not for the 10th.
    const Case cases[] = {
        {"same day, late", local(2025, 6, 10), local(2025, 6, 10, 23, 59), true},
        {"next day", local(2025, 6, 10), local(2025, 6, 11), false},
        {"previous day", local(2025, 6, 11), local(2025, 6, 10, 23, 59), false},
        {"a UTC clock after local midnight", local(2025, 6, 11), Instant::fromUtcFields(2025, 6, 10, 22, 30), true},
        {"the UTC date does not count", local(2025, 6, 10), Instant::fromUtcFields(2025, 6, 10, 22, 30), false},
        {"same day, another year", local(2024, 6, 10), local(2025, 6, 10, 12, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geo::isToday(c.selected, c.now), c.today);
    }
}

TEST(GuideGeometryTest, ScrollTargets) {
    struct NowCase {
        const char *name;
        double nowX;
        double viewport;
        double maxOffset;
        double expected;
    };
    // The target puts the now position 280 from the left edge of a view of 1000, then keeps it
    // between 0 and the largest offset. With a largest offset of -100 the lower limit of 0 must
    // win, so the result never goes negative.
    const NowCase nowCases[] = {
        {"14:30 in 1000", 3480, 1000, 4760, 3200},
        {"00:10 clamps to 0", 40, 1000, 4760, 0},
        {"23:59 clamps to the end", 5756, 1000, 4760, 4760},
        {"a content narrower than the view stays at 0", 3480, 1000, -100, 0},
    };
    for (const NowCase &c : nowCases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(geo::scrollToNowTarget(c.nowX, c.viewport, c.maxOffset), c.expected);
    }

    struct RowCase {
        const char *name;
        int64_t index;
        double offset;
        std::optional<double> expected;
    };
    // Viewport 600, content end at 6000.
    const RowCase rowCases[] = {
        {"fully visible", 5, 0, std::nullopt},
        {"exactly filling the bottom", 3, 70, std::nullopt}, // 210 + 70 = 280 ≤ 670
        {"cut at the bottom", 8, 0, 380},                    // 560 − 180
        {"cut at the top", 0, 10, 0},
        {"far below", 20, 0, 1220},
        {"near the end", 100, 0, 6000},
    };
    for (const RowCase &c : rowCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(geo::scrollToRowTarget(c.index, c.offset, 600, 6000), c.expected);
    }
}

} // namespace
} // namespace nimbral
