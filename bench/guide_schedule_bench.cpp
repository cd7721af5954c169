// The cached schedule of each guide or channel-list row, looked up on every rebuild of the rows on screen.
//
//   guide_schedule_bench
//
// The active source has a cached XMLTV guide of 2,000 channels over 7 days (bench/xmltv_guide_generator.h,
// parsed once, fetched now) and its own guide address; no schedule is stored per channel, so every row's
// schedule is matched and built on the fly. One iteration asks for 40 rows (a tall guide and the channel
// list beside it). Goal: 4 ms for the 40 rows on one core, a quarter of a 60 Hz frame; the counter
// time_per_row prints the time of one row ("3.9u" is 3.9 µs). TZ is a zone with daylight saving.
//
//   rowsMatchedByTvgId          the rows' tvg ids are the feed's channel ids (the usual case)
//   rowsMatchedIgnoringCase     the tvg ids differ from the feed's in case
//   rowsWithoutGuide            tvg ids the feed lacks
//   rowsWithoutGuideFirstLook   the same, each rebuild the first since the feed came: every row scans the
//                               feed's two lists (later rebuilds reuse the matches)

#include "controller_bench_rig.h"
#include "xmltv_guide_generator.h"

#include "infrastructure/epg/xmltv_parser.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using namespace nimbral;

constexpr int kChannels = 2000;
constexpr int kRowsPerRebuild = 40;
constexpr int kFirstRow = 1000;

QString feedChannelId(int number) {
    return QStringLiteral("ch%1.example.invalid").arg(number, 4, 10, QLatin1Char('0'));
}

enum class RowIds { feedIds, otherCase, unknown };

// The controller as the start-up builds it, showing a source whose guide cache holds the feed.
class BenchController final : public PlayerController {
public:
    using PlayerController::PlayerController;

    void forgetFeedMatches() { m_xmltvMatchMemo = {}; }

    void showCachedFeed(const XmltvParsedFeed &feed, RowIds rowIds) {
        const QString sourceId = QStringLiteral("src_bench");
        m_activeSourceId = sourceId;
        m_secretsBySource.insertOrAssign(
            sourceId, SavedSourceSecret({.sourceId = sourceId, .xmltvUrl = "https://guide.example.invalid/epg.xml"}));
        auto channels = std::make_shared<ChannelList>();
        for (int number = 0; number < kChannels; ++number) {
            std::optional<QString> tvgId = feedChannelId(number);
            if (rowIds == RowIds::otherCase) tvgId = tvgId->toUpper();
            if (rowIds == RowIds::unknown) tvgId = QStringLiteral("missing.") + *tvgId;
            channels->push_back(std::make_shared<const Channel>(Channel::Fields{
                .id = QStringLiteral("live_%1").arg(number),
                .number = number + 1,
                .name = QStringLiteral("Channel %1").arg(number),
                .streamUrl = QStringLiteral("http://provider.example.invalid/live/u/p/%1.ts").arg(number),
                .group = QStringLiteral("All"),
                .tvgId = tvgId,
            }));
        }
        PlaylistDocument::Fields document;
        document.sourceType = PlaylistSourceType::remoteUrl;
        document.channels = channels;
        m_playlist = std::make_shared<const PlaylistDocument>(std::move(document));
        m_epgCacheBySource.insertOrAssign(
            sourceId, std::make_shared<const SourceEpgCacheSnapshot>(SourceEpgCacheSnapshot::Fields{
                          sourceId, feed.fetchedAtUtc, feed.channels, feed.programsByChannelId, nullptr}));
    }
};

using Rig = bench::ControllerBenchRig<BenchController>;

const XmltvParsedFeed &feed() {
    static const XmltvParsedFeed parsed = [] {
        const Instant now = SystemClock().now();
        const DateTimeFields today = now.toLocal().fields();
        const Instant midnight = Instant::localMidnight(today.year, today.month, today.day).toUtc();
        const QByteArray guide = bench::XmltvGuideGenerator({kChannels, 7, midnight}).generate();
        return XmltvParser::parseUtf8Sync(guide, now);
    }();
    return parsed;
}

void lookUpRows(benchmark::State &state, RowIds rowIds, bool firstLook = false) {
    Rig rig;
    rig.controller.showCachedFeed(feed(), rowIds);
    const ChannelList &channels = rig.controller.playlist()->channels();
    const ChannelList rows(channels.begin() + kFirstRow, channels.begin() + kFirstRow + kRowsPerRebuild);
    std::size_t programmes = 0;
    for (auto _ : state) {
        programmes = 0;
        if (firstLook) rig.controller.forgetFeedMatches();
        for (const ChannelPtr &row : rows) {
            const ChannelEpgSchedulePtr schedule = rig.controller.getCachedScheduleForChannel(*row);
            if (schedule) programmes += schedule->programs()->size();
            benchmark::DoNotOptimize(schedule);
        }
    }
    state.counters["time_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRowsPerRebuild,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["programmes_per_rebuild"] = static_cast<double>(programmes);
}

void rowsMatchedByTvgId(benchmark::State &state) {
    lookUpRows(state, RowIds::feedIds);
}
BENCHMARK(rowsMatchedByTvgId)->Unit(benchmark::kMicrosecond);

void rowsMatchedIgnoringCase(benchmark::State &state) {
    lookUpRows(state, RowIds::otherCase);
}
BENCHMARK(rowsMatchedIgnoringCase)->Unit(benchmark::kMicrosecond);

void rowsWithoutGuide(benchmark::State &state) {
    lookUpRows(state, RowIds::unknown);
}
BENCHMARK(rowsWithoutGuide)->Unit(benchmark::kMicrosecond);

void rowsWithoutGuideFirstLook(benchmark::State &state) {
    lookUpRows(state, RowIds::unknown, true);
}
BENCHMARK(rowsWithoutGuideFirstLook)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Local days of 23 and 25 hours included: the schedules' local views follow this zone.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    feed(); // generated and parsed once, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
