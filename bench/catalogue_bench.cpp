// Catalogue work on the UI thread with a large library: 100,000 channels in 500 groups, 50,000 movies and
// 10,000 series. Each step should fit in one 60 Hz frame (16 ms) on one core.
//
//   applyDocument      applyPlaylistDocument with every recompute (categories and the four lists); the
//                      counter unfiltered_is_document_list is 1 when the shown channel list is the
//                      document's own list, i.e. nothing was copied without a filter
//   channelSearch      a two-word search over all channels (two queries in turn, so each call filters)
//   categorySwitch     selecting one live category, then another
//   moviesByRating     the movie list sorted by rating

#include "catalogue_document_generator.h"
#include "controller_bench_rig.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace nimbral;

// The controller as the start-up builds it, with its movie list's recompute reachable.
class BenchController final : public PlayerController {
public:
    using PlayerController::PlayerController;
    void sortMoviesByRating() {
        m_movieSortOrder = CatalogSortOrder::ratingDesc;
        _recomputeFilteredMoviesOnly();
    }
};

using Rig = bench::ControllerBenchRig<BenchController>;

const PlaylistDocumentPtr &document() {
    static const PlaylistDocumentPtr generated = bench::CatalogueDocumentGenerator().generate(bench::CatalogueSize{});
    return generated;
}

void applyDocument(benchmark::State &state) {
    Rig rig;
    for (auto _ : state)
        rig.controller.applyPlaylistDocument(document(), false);
    state.counters["unfiltered_is_document_list"] = rig.controller.filteredChannels() == document()->shared().channels;
    state.counters["channels"] = static_cast<double>(rig.controller.filteredChannels()->size());
}
BENCHMARK(applyDocument)->Unit(benchmark::kMicrosecond);

void channelSearch(benchmark::State &state) {
    Rig rig;
    rig.controller.applyPlaylistDocument(document(), false);
    const QString queries[] = {QStringLiteral("Sport NEWS"), QStringLiteral("world hd")};
    int turn = 0;
    for (auto _ : state)
        rig.controller.setSearchQuery(queries[turn++ % 2]);
    state.counters["matches"] = static_cast<double>(rig.controller.filteredChannels()->size());
}
BENCHMARK(channelSearch)->Unit(benchmark::kMillisecond);

void categorySwitch(benchmark::State &state) {
    Rig rig;
    rig.controller.applyPlaylistDocument(document(), false);
    const QString categories[] = {document()->channelCategories()[2]->id(), document()->channelCategories()[300]->id()};
    int turn = 0;
    for (auto _ : state)
        rig.controller.selectCategory(categories[turn++ % 2]);
    state.counters["channels"] = static_cast<double>(rig.controller.filteredChannels()->size());
}
BENCHMARK(categorySwitch)->Unit(benchmark::kMicrosecond);

void moviesByRating(benchmark::State &state) {
    Rig rig;
    rig.controller.applyPlaylistDocument(document(), false);
    for (auto _ : state)
        rig.controller.sortMoviesByRating();
    state.counters["movies"] = static_cast<double>(rig.controller.filteredMovies()->size());
}
BENCHMARK(moviesByRating)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    document(); // generated once, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
