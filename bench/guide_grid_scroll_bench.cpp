// The TV guide pane in a 1280 × 800 window under Xvfb with Mesa's software OpenGL, over generated documents
// of 10,000 and 100,000 channels, each with a cached 7-day schedule (every schedule shares one programme
// list of 30 to 120 minutes back to back). Per size:
//
//   down_p50_ms …     frame times while the rows scroll down at 3,000 px/s for 10 s, one step per frame
//   sideways_p50_ms … frame times while the day scrolls sideways at 2,000 px/s for 10 s, turning at the ends
//   cells_alive_max   the most programme cells alive at once, sampled every 10th frame
//
// and, without a window, the rows model alone:
//
//   rowsModelScroll   one frame's step of the rows model: the rows in view move by 50 px (3,000 px/s at
//                     60 Hz) and the rows that come into view read their cells, or the day moves by 33 px
//                     and the rows in view are checked for other cells; time per step
//
// Goal: p95 at most 16.7 ms; the 100,000 figures within 10 % of the 10,000 ones. Frame times are the
// intervals between swapped frames; each frame is asked for as soon as the last one is out, so they
// measure the work.
// Run: xvfb-run -a -s "-screen 0 1600x1000x24" ./guide_grid_scroll_bench

#include "catalogue_document_generator.h"
#include "controller_bench_rig.h"
#include "presentation/qml_services.h"
#include "presentation/widgets/guide/guide_view_model.h"
#include "window_bench_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <clocale>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

using namespace nimbral;
using bench::reportFrameTimes;
using bench::waitFor;

// Seven days of programmes from the local midnight before now.
EpgProgramListPtr weekOfProgrammes(const Instant &now) {
    static constexpr std::array<int, 6> kMinutes{30, 60, 45, 90, 30, 120};
    const DateTimeFields today = now.toLocal().fields();
    const Instant start = Instant::localMidnight(today.year, today.month, today.day);
    const Instant end = Instant::localMidnight(today.year, today.month, today.day + 7);
    EpgProgramList programs;
    Instant at = start;
    for (int i = 0; at < end; ++i) {
        EpgProgram::Fields program;
        program.id = QStringLiteral("p%1").arg(i);
        program.title = QStringLiteral("Programme number %1").arg(i);
        program.startUtc = at;
        at = at + std::chrono::minutes(kMinutes[static_cast<std::size_t>(i) % kMinutes.size()]);
        program.endUtc = at;
        programs.emplace_back(program);
    }
    return std::make_shared<const EpgProgramList>(std::move(programs));
}

// Every channel has a cached schedule, made when first asked for, over the one shared programme list.
class BenchController final : public PlayerController {
public:
    using PlayerController::PlayerController;

    ChannelEpgSchedulePtr getCachedScheduleForChannel(const Channel &channel) const override {
        auto &slot = m_schedules[channel.id()];
        if (!slot) {
            ChannelEpgSchedule::Fields fields;
            fields.channelId = channel.id();
            fields.programs = m_programs;
            fields.fetchedAtUtc = Instant::fromMicros(0, true);
            slot = std::make_shared<const ChannelEpgSchedule>(fields);
        }
        return slot;
    }

    EpgProgramListPtr m_programs = weekOfProgrammes(SystemClock().now());
    mutable std::unordered_map<QString, ChannelEpgSchedulePtr> m_schedules;
};

using Rig = bench::ControllerBenchRig<BenchController>;

PlaylistDocumentPtr channelsDocument(int channelCount) {
    bench::CatalogueSize size;
    size.channels = channelCount;
    size.channelGroups = 100;
    size.movies = 0;
    size.series = 0;
    return bench::CatalogueDocumentGenerator().generate(size);
}

int cellsAlive(QQuickItem *from) {
    int count = from->objectName().startsWith(QLatin1String("tv_guide_cell_")) && from->isVisible() ? 1 : 0;
    for (QQuickItem *child : from->childItems())
        count += cellsAlive(child);
    return count;
}

void guideGridScroll(benchmark::State &state) {
    const int channelCount = static_cast<int>(state.range(0));
    Rig rig;
    rig.controller.applyPlaylistDocument(channelsDocument(channelCount), false);
    rig.controller.selectSection(ContentSection::tvGuide);
    QmlServices services(QLocale(QLocale::English), DisplayPreferences{});
    QtPlaybackTimerSource timers;
    GuideViewModel viewModel(rig.controller, services.l10n(), std::make_shared<SystemClock>(), timers);
    QQuickView view;
    QmlServices::prepareEngine(*view.engine());
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Nimbral\nTvGuidePane { }\n", QUrl("qrc:/bench/Pane.qml"));
    auto *pane = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"viewModel", QVariant::fromValue(&viewModel)}, {"width", 1280}, {"height", 800}}));
    if (!pane) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    view.setContent(component.url(), &component, pane);
    view.resize(1280, 800);
    view.show();

    QElapsedTimer clock;
    clock.start();
    std::vector<double> intervals;
    qint64 last = -1;
    bool recording = false;
    int framesSeen = 0;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            ++framesSeen;
            const qint64 now = clock.nsecsElapsed();
            if (recording && last >= 0) intervals.push_back(double(now - last) / 1e6);
            last = now;
        },
        Qt::QueuedConnection);
    waitFor([&] { return framesSeen >= 3; }, 30000);

    QQuickItem *list = pane->findChild<QQuickItem *>(QStringLiteral("tv_guide_channel_grid_list"));
    QQuickItem *header = pane->findChild<QQuickItem *>(QStringLiteral("tv_guide_time_header_scroll"));
    int mostCells = 0;
    // One run of 10 s: `place` puts the grid where the time says before each frame.
    const auto run = [&](const std::function<void(double seconds)> &place) {
        intervals.clear();
        last = -1;
        recording = true;
        QElapsedTimer elapsed;
        elapsed.start();
        for (int frame = 0; elapsed.elapsed() < 10000; ++frame) {
            place(double(elapsed.nsecsElapsed()) / 1e9);
            const int seen = framesSeen;
            view.update();
            waitFor([&] { return framesSeen > seen; }, 1000);
            if (frame % 10 == 0) mostCells = std::max(mostCells, cellsAlive(list));
        }
        recording = false;
        return intervals;
    };
    for (auto _ : state) {
        const double maxY = list->property("contentHeight").toDouble() - list->height();
        const std::vector<double> down =
            run([&](double s) { list->setProperty("contentY", std::min(maxY, 3000.0 * s)); });
        const double maxX = header->property("contentWidth").toDouble() - header->width();
        const std::vector<double> sideways = run([&](double s) {
            // Back and forth over the day.
            const double travelled = std::fmod(2000.0 * s, 2 * maxX);
            header->setProperty("contentX", travelled <= maxX ? travelled : 2 * maxX - travelled);
        });
        reportFrameTimes(state, "down", down);
        reportFrameTimes(state, "sideways", sideways);
        state.counters["cells_alive_max"] = mostCells;
        state.counters["channels"] = double(viewModel.rows()->rowCount());
    }
    view.setContent(QUrl(), nullptr, nullptr);
}

BENCHMARK(guideGridScroll)->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The rows model alone, stepped as the grid steps it while scrolling.
void rowsModelScroll(benchmark::State &state) {
    const int channelCount = static_cast<int>(state.range(0));
    const bool sideways = state.range(1) != 0;
    Rig rig;
    rig.controller.applyPlaylistDocument(channelsDocument(channelCount), false);
    rig.controller.selectSection(ContentSection::tvGuide);
    QmlServices services(QLocale(QLocale::English), DisplayPreferences{});
    QtPlaybackTimerSource timers;
    GuideViewModel viewModel(rig.controller, services.l10n(), std::make_shared<SystemClock>(), timers,
                             [](const ChannelList &) {});
    GuideRowsModel &rows = *viewModel.rows();
    viewModel.setPaneSize(1280, 800);
    viewModel.gridLaidOut(1280);
    constexpr double kViewport = 760;
    double y = 0;
    double x = 0;
    int firstRead = -1;
    int lastRead = -1;
    // The delegates of the rows that came into view read their timeline.
    const auto readNewRows = [&] {
        const int first = static_cast<int>(y / 70);
        const int last = std::min(channelCount - 1, static_cast<int>((y + kViewport) / 70));
        for (int row = first; row <= last; ++row)
            if (row < firstRead || row > lastRead)
                benchmark::DoNotOptimize(rows.data(rows.index(row), GuideRowsModel::CellsRole));
        firstRead = first;
        lastRead = last;
    };
    viewModel.setScrollMetrics(0, kViewport, true);
    readNewRows();
    for (auto _ : state) {
        if (sideways) {
            x = std::fmod(x + 33, 4000);
            viewModel.setHorizontalOffset(x);
        } else {
            y = std::fmod(y + 50, double(channelCount) * 70 - kViewport);
            viewModel.setScrollMetrics(y, kViewport, true);
            readNewRows();
        }
    }
}

BENCHMARK(rowsModelScroll)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"channels", "sideways"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return nimbral::bench::runWindowBenchmarks(argc, argv);
}
