// Sorting one movie category of 500,000 titles (names of two words and a year, so many titles repeat).
//
//   sortItems/<order>/<warm>   the sort itself on the calling thread; warm 0 is the first sort of a freshly
//                              built library (every record still derives its lower-cased name, rating and
//                              year), warm 1 a later one
//   sortClick/<order>          the user's choice of a sort order on the controller: the time is how long the UI
//                              thread is held by the call; result_ms is how long until the sorted list is in
//                              place (the call's return while the sort ran on the UI thread)
//
// Goal: a sort click holds the UI thread for less than one 60 Hz frame (16 ms) at 500,000 titles.

#include "catalogue_document_generator.h"
#include "controller_bench_rig.h"

#include "application/catalogue_lists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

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

// Waits for the controller's next change to hand over a list other than `shown`.
bool waitForNewList(const PlayerController &controller, const VodItemListPtr &shown) {
    QElapsedTimer waited;
    waited.start();
    while (controller.filteredMovies() == shown) {
        if (waited.elapsed() > 60'000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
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
    QElapsedTimer clock;
    for (auto _ : state) {
        const VodItemListPtr before = rig.controller.filteredMovies();
        rig.controller.setMovieSortOrder(other);
        if (!waitForNewList(rig.controller, before)) {
            state.SkipWithError("the sorted list never came");
            break;
        }
        const VodItemListPtr shown = rig.controller.filteredMovies();
        clock.start();
        rig.controller.setMovieSortOrder(order);
        const double heldMs = double(clock.nsecsElapsed()) / 1e6;
        if (!waitForNewList(rig.controller, shown)) {
            state.SkipWithError("the sorted list never came");
            break;
        }
        resultMs += double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(heldMs / 1e3);
    }
    state.counters["result_ms"] = benchmark::Counter(resultMs, benchmark::Counter::kAvgIterations);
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
