// Sorting one movie category of 500,000 titles (names of two words and a year, so many titles repeat).
//
//   sortItems/<order>/<warm>   the sort itself on the calling thread; warm 0 is the first sort of a freshly
//                              built library (every record still derives its lower-cased name, rating and
//                              year), warm 1 a later one
//   sortClick/<order>          the user's choice of a sort order on the controller (coming from another order):
//                              the time is how long the UI thread is held by the call; result_ms how long until
//                              the sorted list is in place (the call's return while the sort ran on the UI
//                              thread); held_cpu_ms the UI thread's own CPU time in the call (the machine's load
//                              left out); apply_cpu_max_ms the most CPU time of an event-loop step that put a
//                              sorted list in place
//
// Goal: at 500,000 titles neither the click nor putting its sorted list in place holds the UI thread for one
// 60 Hz frame (16 ms).

#include "catalogue_document_generator.h"
#include "controller_bench_rig.h"

#include "application/catalogue_lists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

using namespace nimbral;

constexpr int kMovies = 500'000;

PlaylistDocumentPtr generateDocument() {
    bench::CatalogueSize size;
    size.channels = 1'000;
    size.channelGroups = 10;
    size.movies = kMovies;
    size.movieCategories = 1;
    size.series = 0;
    return bench::CatalogueDocumentGenerator().generate(size);
}

const PlaylistDocumentPtr &warmDocument() {
    static const PlaylistDocumentPtr generated = [] {
        PlaylistDocumentPtr document = generateDocument();
        for (const VodItemPtr &movie : *document->shared().movies)
            benchmark::DoNotOptimize(movie->normalizedName());
        return document;
    }();
    return generated;
}

void sortItems(benchmark::State &state) {
    const auto order = static_cast<CatalogSortOrder>(state.range(0));
    const bool warm = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const PlaylistDocumentPtr document = warm ? warmDocument() : generateDocument();
        catalogue::ItemList<VodItem> items = *document->shared().movies;
        state.ResumeTiming();
        catalogue::sortItems<VodItem>(items, order);
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        items.clear();
        state.ResumeTiming();
    }
    state.counters["items"] = kMovies;
}
BENCHMARK(sortItems)
    ->ArgNames({"order", "warm"})
    ->Args({int(CatalogSortOrder::titleAsc), 0})
    ->Args({int(CatalogSortOrder::titleAsc), 1})
    ->Args({int(CatalogSortOrder::ratingDesc), 0})
    ->Args({int(CatalogSortOrder::ratingDesc), 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

class BenchController final : public PlayerController {
public:
    using PlayerController::PlayerController;
};

// The calling thread's own CPU time in ms: what it ran, without the time other processes held its core.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Waits for the controller to hand over a list other than `shown`; the CPU time of the event-loop step that
// brought it (the UI thread's part of applying it), or a negative time when none came.
double waitForNewList(const PlayerController &controller, const VodItemList *shown) {
    QElapsedTimer waited;
    waited.start();
    double stepCpuMs = 0;
    while (controller.filteredMovies().get() == shown) {
        if (waited.elapsed() > 60'000) return -1;
        const double before = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        stepCpuMs = threadCpuMs() - before;
    }
    return stepCpuMs;
}

void sortClick(benchmark::State &state) {
    const auto order = static_cast<CatalogSortOrder>(state.range(0));
    // The controller keeps the last sorted list of one order; coming from another order, each click sorts.
    const CatalogSortOrder other =
        order == CatalogSortOrder::titleAsc ? CatalogSortOrder::ratingDesc : CatalogSortOrder::titleAsc;
    bench::ControllerBenchRig<BenchController> rig;
    rig.controller.applyPlaylistDocument(warmDocument(), false);
    rig.controller.selectSection(ContentSection::movies);
    double resultMs = 0;
    double heldCpuMs = 0;
    double applyCpuMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Raw pointers: the lists shown before are the controller's alone to let go of.
        const VodItemList *before = rig.controller.filteredMovies().get();
        rig.controller.setMovieSortOrder(other);
        if (waitForNewList(rig.controller, before) < 0) {
            state.SkipWithError("the sorted list never came");
            break;
        }
        const VodItemList *shown = rig.controller.filteredMovies().get();
        const double cpuBefore = threadCpuMs();
        clock.start();
        rig.controller.setMovieSortOrder(order);
        const double heldMs = double(clock.nsecsElapsed()) / 1e6;
        heldCpuMs += threadCpuMs() - cpuBefore;
        const double applied = waitForNewList(rig.controller, shown);
        if (applied < 0) {
            state.SkipWithError("the sorted list never came");
            break;
        }
        resultMs += double(clock.nsecsElapsed()) / 1e6;
        applyCpuMs = std::max(applyCpuMs, applied);
        state.SetIterationTime(heldMs / 1e3);
    }
    state.counters["result_ms"] = benchmark::Counter(resultMs, benchmark::Counter::kAvgIterations);
    state.counters["held_cpu_ms"] = benchmark::Counter(heldCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["apply_cpu_max_ms"] = applyCpuMs;
    state.counters["items"] = double(rig.controller.filteredMovies()->size());
}
BENCHMARK(sortClick)
    ->ArgName("order")
    ->Arg(int(CatalogSortOrder::titleAsc))
    ->Arg(int(CatalogSortOrder::ratingDesc))
    ->Arg(int(CatalogSortOrder::yearDesc))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
