// Geometry queries of the two largest scrolling views.
//
//   guide_geometry_bench
//
// Guide: 10,000 or 100,000 channels, each with a 7-day schedule starting at today's local midnight
// (programmes of 15 to 90 minutes; 64 distinct programme lists shared between the channels, as a provider's
// repeated feeds are). A frame of a 1280 × 800 guide shows about 14 rows of a 1016 px timeline.
//   guideHorizontalScroll   rows already laid out; a new horizontal offset asks each row for its cells
//   guideVerticalScroll     a jump to random rows: the day's programmes of each new row (its one-day memo
//                           missed, the week scanned), its cells laid out, and the visible ones picked
// Both count rows and cells per frame; neither may grow with the number of channels.
//
// Poster grid: 100,000 items, medium posters, the window narrowing and widening between content widths
// 900 and 600 with the anchor kept: metrics, relayout with anchoring and the after-frame clamp.

#include "core/time/clock.h"
#include "domain/models/catalog_poster_size.h"
#include "domain/models/channel_epg_schedule.h"
#include "presentation/widgets/catalog/grid_anchor.h"
#include "presentation/widgets/catalog/poster_grid_geometry.h"
#include "presentation/widgets/guide/guide_geometry.h"
#include "presentation/widgets/guide/guide_row_cells.h"
#include "presentation/widgets/guide/guide_visible_rows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace nimbral;

constexpr int kDistinctLists = 64;
constexpr double kViewportHeight = 800 - 40; // below the header row
constexpr double kTimelineWidth = 1280 - 264;

Instant todayMidnight() {
    const DateTimeFields f = SystemClock().now().toLocal().fields();
    return Instant::localMidnight(f.year, f.month, f.day);
}

EpgProgramListPtr weekOfProgrammes(const Instant &start, std::mt19937 &random) {
    std::uniform_int_distribution<int> length(15, 90);
    auto list = std::make_shared<EpgProgramList>();
    const Instant end = start + std::chrono::hours(24 * 7);
    Instant at = start;
    for (int n = 0; at < end; ++n) {
        const Instant next = at + std::chrono::minutes(length(random));
        EpgProgram::Fields f;
        f.id = QString::number(n);
        f.title = QStringLiteral("Programme %1").arg(n);
        f.startUtc = at;
        f.endUtc = next;
        list->emplace_back(f);
        at = next;
    }
    return list;
}

struct Guide {
    Instant today = todayMidnight();
    std::vector<ChannelEpgSchedule> schedules;
    std::size_t programmesPerChannel = 0;
};

const Guide &guideOf(int64_t channels) {
    static std::map<int64_t, std::unique_ptr<Guide>> guides;
    auto &guide = guides[channels];
    if (guide) return *guide;
    guide = std::make_unique<Guide>();
    std::mt19937 random(7);
    std::vector<EpgProgramListPtr> lists;
    for (int i = 0; i < kDistinctLists; ++i)
        lists.push_back(weekOfProgrammes(guide->today, random));
    guide->programmesPerChannel = lists.front()->size();
    guide->schedules.reserve(channels);
    for (int64_t i = 0; i < channels; ++i) {
        ChannelEpgSchedule::Fields f;
        f.sourceId = QStringLiteral("bench");
        f.channelId = QString::number(i);
        f.programs = lists[i % kDistinctLists];
        f.fetchedAtUtc = guide->today;
        guide->schedules.emplace_back(std::move(f));
    }
    return *guide;
}

// The rows of one frame: laid out once, then asked for their cells.
std::vector<GuideRowCells> layRows(const Guide &guide, const GuideVisibleRows::RowRange &range, const Instant &day,
                                   const GuideGeometry::DayAxis &axis) {
    std::vector<GuideRowCells> rows;
    rows.reserve(range.last - range.first + 1);
    for (int64_t i = range.first; i <= range.last; ++i)
        rows.emplace_back(guide.schedules[i].programsOnLocalDate(day), axis);
    return rows;
}

void guideHorizontalScroll(benchmark::State &state) {
    const Guide &guide = guideOf(state.range(0));
    const auto axis = GuideGeometry::dayAxisFor(guide.today);
    const auto range = *GuideVisibleRows::visibleRange(state.range(0), true, 70 * 5000.0, kViewportHeight);
    const std::vector<GuideRowCells> rows = layRows(guide, range, guide.today, axis);
    std::mt19937 random(1);
    std::uniform_real_distribution<double> offset(0, axis.width() - kTimelineWidth);
    int64_t cells = 0;
    for (auto _ : state) {
        const double o = offset(random);
        for (const GuideRowCells &row : rows) {
            const auto visible = row.visible(o, kTimelineWidth);
            cells += static_cast<int64_t>(visible.size());
            benchmark::DoNotOptimize(visible.data());
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["cells_per_frame"] = static_cast<double>(cells) / frames;
    state.counters["programmes_per_channel_week"] = static_cast<double>(guide.programmesPerChannel);
}

void guideVerticalScroll(benchmark::State &state) {
    const int64_t channels = state.range(0);
    const Guide &guide = guideOf(channels);
    // Alternating days keeps every schedule's one-day memo cold.
    const Instant days[] = {guide.today + std::chrono::hours(36), guide.today + std::chrono::hours(60)};
    const GuideGeometry::DayAxis axes[] = {GuideGeometry::dayAxisFor(days[0]), GuideGeometry::dayAxisFor(days[1])};
    std::mt19937 random(2);
    std::uniform_real_distribution<double> scroll(0, 70.0 * static_cast<double>(channels));
    std::uniform_real_distribution<double> offset(0, axes[0].width() - kTimelineWidth);
    int64_t rowCount = 0;
    int64_t cells = 0;
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        const auto range = *GuideVisibleRows::visibleRange(channels, true, scroll(random), kViewportHeight);
        const std::vector<GuideRowCells> rows = layRows(guide, range, days[flip], axes[flip]);
        const double o = offset(random);
        for (const GuideRowCells &row : rows) {
            const auto visible = row.visible(o, kTimelineWidth);
            cells += static_cast<int64_t>(visible.size());
            benchmark::DoNotOptimize(visible.data());
        }
        rowCount += static_cast<int64_t>(rows.size());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["rows_per_frame"] = static_cast<double>(rowCount) / frames;
    state.counters["cells_per_frame"] = static_cast<double>(cells) / frames;
}

BENCHMARK(guideHorizontalScroll)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(guideVerticalScroll)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void posterGridRelayout(benchmark::State &state) {
    const int64_t items = state.range(0);
    GridAnchor::State anchor;
    double offset = 250'000; // deep in the list
    const double widths[] = {900 + 48, 600 + 48};
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        const auto metrics = PosterGridGeometry::compute(CatalogPosterSize::medium, widths[flip], 1.0);
        if (const auto target = GridAnchor::relayout(anchor, metrics, {false, items, true, offset, 800})) {
            const double realMax = PosterGridGeometry::maxOffset(metrics, items, 800);
            offset = GridAnchor::settle(anchor, *target, realMax, *target).value_or(*target);
        }
        benchmark::DoNotOptimize(offset);
    }
    state.counters["anchor_item"] = static_cast<double>(anchor.anchorItemIndex.value_or(-1));
}

BENCHMARK(posterGridRelayout)->Arg(100'000)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
