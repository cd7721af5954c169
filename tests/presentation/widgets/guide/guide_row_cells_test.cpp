/*
 * Checks how GuideRowCells turns one channel's programmes into cells for a day and picks those
 * near the visible part of the timeline. Programmes are given as minutes from local midnight and
 * named by their position in the list, so the expected ids show both which cells were picked and
 * in what order. Hand-made schedules cover day limits, overlaps and unsorted input. The last test
 * compares the picked window with a plain check of each cell.
 */
#include "presentation/widgets/guide/guide_row_cells.h"

#include "domain/models/epg_test_support.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace nimbral {
namespace {

using epg_test::local;
using epg_test::programme;
using std::chrono::minutes;
using testing::ScopedTimeZone;

// Programmes of 10 June 2025 given as [start, end) in minutes from local midnight.
EpgProgramListPtr dayOf(std::initializer_list<std::pair<int, int>> spans) {
    // Uses the current time zone, so call this only while the fixture's zone is in force;
    // otherwise the programmes and the axis would start from different midnights.
    const Instant midnight = local(2025, 6, 10);
    auto list = std::make_shared<EpgProgramList>();
    // The id is the position in the list, which is what the expected ids "0", "1" and so on refer
    // to.
    int n = 0;
    for (const auto &[start, end] : spans)
        list->push_back(programme(QString::number(n++), midnight + minutes(start), midnight + minutes(end)));
    return list;
}

// An entry refers to its programme by its index in the full schedule, not by its place among the
// entries. Programmes without a cell leave gaps, so the name has to be looked up in programs().
std::vector<QString> idsOf(const GuideRowCells &row, const std::vector<GuideRowCells::Entry> &entries) {
    std::vector<QString> ids;
    for (const auto &entry : entries)
        ids.push_back((*row.programs())[entry.programIndex].id());
    return ids;
}

std::vector<QString> ids(std::initializer_list<const char *> names) {
    std::vector<QString> out;
    for (const char *name : names)
        out.push_back(QString::fromLatin1(name));
    return out;
}

class GuideRowCellsTest : public ::testing::Test {
protected:
    // Must stay above axis, which is computed from a local date when the fixture is built.
    ScopedTimeZone zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
    GuideGeometry::DayAxis axis = GuideGeometry::dayAxisFor(local(2025, 6, 10));
};

TEST_F(GuideRowCellsTest, OnlyProgrammesInsideTheDayGetCells) {
    // 0: the evening before; 1: across midnight; 2: inside; 3: under a minute; 4: the next day.
    const GuideRowCells row(dayOf({{-120, -60}, {-30, 30}, {600, 660}, {700, 700}, {1440, 1500}}), axis);
    // Only programmes 1 and 2 have at least a minute inside the day. The one across midnight loses
    // its first 30 minutes and starts at x 0. An ASSERT, since both entries are indexed below.
    ASSERT_EQ(row.entries().size(), 2u);
    EXPECT_EQ(row.entries()[0].programIndex, 1u);
    EXPECT_EQ(row.entries()[0].cell, (GuideGeometry::Cell{0, 120}));
    EXPECT_EQ(row.entries()[1].programIndex, 2u);
    EXPECT_EQ(row.entries()[1].cell, (GuideGeometry::Cell{2400, 240}));
    // A missing schedule and an empty one must both give no cells.
    EXPECT_TRUE(GuideRowCells(nullptr, axis).visible(0, 1000).empty());
    EXPECT_TRUE(GuideRowCells(std::make_shared<EpgProgramList>(), axis).visible(0, 1000).empty());
}

TEST_F(GuideRowCellsTest, VisibleCellsForAnOffset) {
    // x = 4 · start: 0: ends at x 700; 1: 780 exactly; 2: at 2000; 3: at 2020; 4: from 2100.
    const GuideRowCells row(dayOf({{100, 175}, {150, 195}, {500, 530}, {505, 520}, {525, 600}}), axis);
    struct Case {
        const char *name;
        double offset;
        double viewport;
        std::vector<QString> expected;
    };
    // The window reaches 220 beyond the view on both sides. From the start it ends at 1020, which
    // leaves out the cells from 2000 on. At offset 3000 it begins at 2780, after the last cell has
    // ended at 2400, and at -2000 it ends at -980, before the axis begins.
    const Case cases[] = {
        {"offset 1000, viewport 800", 1000, 800, ids({"1", "2", "3"})},
        {"at the start", 0, 800, ids({"0", "1"})},
        {"wide view", 0, 5760, ids({"0", "1", "2", "3", "4"})},
        {"past every cell", 3000, 800, {}},
        {"before the axis", -2000, 800, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(row, row.visible(c.offset, c.viewport)), c.expected);
    }
}

TEST_F(GuideRowCellsTest, ALongProgrammeStaysVisibleOverTheShortOnesUnderIt) {
    // A whole-day programme listed first, then short ones from 00:00 to 06:00 that it covers.
    const GuideRowCells row(dayOf({{0, 1440}, {0, 60}, {60, 120}, {300, 360}, {700, 760}}), axis);
    EXPECT_EQ(idsOf(row, row.visible(1000, 800)), ids({"0", "3"}));
    EXPECT_EQ(idsOf(row, row.visible(4000, 800)), ids({"0"}));
}

TEST_F(GuideRowCellsTest, ProgrammesOutOfOrderKeepTheScheduleOrder) {
    // Programme 2 lies left of programme 0 on the axis, at 2160 against 2400. The result still
    // lists 0 first, because it follows the schedule and not the position.
    const GuideRowCells row(dayOf({{600, 660}, {0, 60}, {540, 600}, {660, 720}}), axis);
    EXPECT_EQ(idsOf(row, row.visible(2000, 800)), ids({"0", "2", "3"}));
    EXPECT_EQ(idsOf(row, row.visible(0, 100)), ids({"1"}));
}

TEST_F(GuideRowCellsTest, TheWindowMatchesCullingEveryCell) {
    // Back-to-back programmes of varying length with a few overlaps, checked against culling each cell on
    // its own at offsets across the day.
    std::vector<std::pair<int, int>> spans;
    for (int start = 0, i = 0; start < 1440; ++i) {
        // Lengths run from 5 to 94 minutes in a fixed pattern, so a failure can be repeated. The
        // first ones are 5, 42, 79 and 26.
        const int length = 5 + (i * 37) % 90;
        spans.emplace_back(start, start + length);
        // Has the same start as the programme before it and does not move start on, so it also
        // overlaps the ones that follow.
        if (i % 7 == 0) spans.emplace_back(start, start + 3 * length); // an overlapping repeat
        start += length;
    }
    const auto list = std::make_shared<EpgProgramList>();
    const Instant midnight = local(2025, 6, 10);
    for (std::size_t i = 0; i < spans.size(); ++i)
        list->push_back(
            programme(QString::number(i), midnight + minutes(spans[i].first), midnight + minutes(spans[i].second)));
    const GuideRowCells row(list, axis);

    // Starts left of the axis and runs on until the window lies beyond the last cell, so partly
    // filled and empty results are compared too. The fractional step puts every second offset
    // between whole units.
    for (double offset = -400; offset <= 6200; offset += 97.5) {
        SCOPED_TRACE(offset);
        std::vector<std::size_t> expected;
        for (const auto &entry : row.entries())
            if (!GuideGeometry::culled(entry.cell.x, entry.cell.width, offset, 900))
                expected.push_back(entry.programIndex);
        // Only the expected side is sorted. The picked cells are compared as returned, so
        // visible() must itself give them in schedule order.
        std::sort(expected.begin(), expected.end());
        std::vector<std::size_t> actual;
        for (const auto &entry : row.visible(offset, 900))
            actual.push_back(entry.programIndex);
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace nimbral
