// Global search on large catalogues: what a keystroke costs on the worker and on the UI thread, and what the
// per-document index costs to prepare.
//
//   global_search_bench                                   catalogues of 100,000 and 1,000,000 entries
//   global_search_bench --benchmark_filter=/1000000       one size
//
// prepareIndex: GlobalSearchIndex::build over the thread pool; index_mb is what the index holds, text_mb the
// searched texts of the records (UTF-16), for comparison.
// typing/<entries>/<filter>: a dialog session through GlobalSearchRunner with the pool worker: open (browse
// lists), type "news" letter by letter, clear, type "world news", delete back to "world ", clear; repeated.
// Filter 0 is parental control off; 1 is locked with adult blocking and 20 locked categories. Per keystroke:
// worker_ms is the recompute on the worker; ui_us the UI thread's own work (building the request and starting
// it, then applying the answer: the results model reset to the "All" list and the roles of the rows a window
// shows); post_us the wait between the worker's end and the apply. The table printed
// first gives each keystroke's median over the rounds; the counters give p50 and p95 per kind of recompute:
// full (whole document), narrowed (the cached candidates only) and browse (empty query). full_1core_ms is the
// same full scans run in one thread.

#include "search_catalogue_generator.h"

#include "core/async/worker.h"
#include "presentation/dialogs/search/global_search_runner.h"
#include "presentation/dialogs/search/search_results_model.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace nimbral;
using Clock = std::chrono::steady_clock;

constexpr double kBytesPerMb = 1048576.0;
constexpr int kRounds = 15;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const PlaylistDocumentPtr &document(int entries) {
    static std::map<int, PlaylistDocumentPtr> built;
    PlaylistDocumentPtr &slot = built[entries];
    if (!slot) slot = bench::SearchCatalogueGenerator().generate(entries);
    return slot;
}

ParentalRestrictionSnapshot lockedSnapshot() {
    ParentalRestrictionSnapshot::Fields fields;
    fields.parentalControlActive = true;
    fields.blockAdultCategories = true;
    for (const QString &key : bench::SearchCatalogueGenerator::lockedCategoryKeys())
        fields.lockedCategoryKeys.insert(key);
    return ParentalRestrictionSnapshot(std::move(fields));
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

double searchedTextMb(const PlaylistDocument &doc) {
    double units = 0;
    for (const ChannelPtr &channel : doc.channels())
        units += static_cast<double>(channel->searchText().size());
    for (const VodItemPtr &movie : doc.movies())
        units += static_cast<double>(movie->searchText().size());
    for (const SeriesItemPtr &series : doc.series())
        units += static_cast<double>(series->searchText().size());
    return units * 2 / kBytesPerMb;
}

void prepareIndex(benchmark::State &state) {
    const PlaylistDocumentPtr &doc = document(static_cast<int>(state.range(0)));
    GlobalSearchIndexPtr index;
    for (auto _ : state) {
        index.reset();
        index = GlobalSearchIndex::build(doc, threadPoolChunkRunner());
    }
    state.counters["index_mb"] = static_cast<double>(index->memoryBytes()) / kBytesPerMb;
    state.counters["text_mb"] = searchedTextMb(*doc);
    state.counters["cores"] = QThread::idealThreadCount();
}

// When the last job ran on the worker.
struct JobTiming {
    Clock::time_point started;
    Clock::time_point finished;
};

QCoro::Task<> runTimed(GlobalSearchRunner::Job job, std::shared_ptr<JobTiming> timing) {
    GlobalSearchRunner::Job timed = [job = std::move(job), timing] {
        timing->started = Clock::now();
        job();
        timing->finished = Clock::now();
    };
    QCoro::Task<> running = async::onWorker(std::move(timed));
    co_await running;
}

enum class Recompute { browse, full, narrowed };

struct Sample {
    Recompute kind = Recompute::browse;
    double workerMs = 0;
    double uiUs = 0;
    double postUs = 0;
    std::int64_t matches = 0;
};

// The view state an answer replaces at once.
struct Shown {
    GlobalSearchResults results;
    int selectedIndex = 0;
};

const std::vector<QString> &keystrokes() {
    static const std::vector<QString> typed = [] {
        std::vector<QString> queries{u""_qs};
        for (const QString &word : {u"news"_qs, u"world news"_qs}) {
            for (qsizetype n = 1; n <= word.size(); ++n)
                queries.push_back(word.left(n));
            if (word == u"world news") {
                for (qsizetype n = word.size() - 1; n >= 6; --n)
                    queries.push_back(word.left(n));
            }
            queries.push_back(u""_qs);
        }
        return queries;
    }();
    return typed;
}

const char *label(Recompute kind) {
    return kind == Recompute::browse ? "browse" : kind == Recompute::full ? "full" : "narrowed";
}

void typing(benchmark::State &state) {
    const PlaylistDocumentPtr &doc = document(static_cast<int>(state.range(0)));
    const bool locked = state.range(1) != 0;
    const ParentalRestrictionSnapshot parental = locked ? lockedSnapshot() : ParentalRestrictionSnapshot();
    const ChannelList recent(doc->channels().begin() + 100, doc->channels().begin() + 130);

    auto timing = std::make_shared<JobTiming>();
    Shown shown;
    Clock::time_point applyStarted;
    double applyUs = 0;
    bool applied = false;
    SearchResultsModel rows;
    const GlobalSearchTexts &texts = GlobalSearchTexts::forLanguage(u"en"_qs);
    QEventLoop loop;
    GlobalSearchRunner runner(
        [timing](GlobalSearchRunner::Job job) { return runTimed(std::move(job), timing); }, threadPoolChunkRunner(),
        [&](GlobalSearchResults results) {
            applyStarted = Clock::now();
            shown.results = std::move(results);
            shown.selectedIndex = 0;
            rows.setHits(shown.results.allHits, texts);
            // About the rows of 60 px a 650 px dialog shows, each with every role.
            for (int row = 0; row < std::min(rows.rowCount(), 12); ++row)
                for (int role : rows.roleNames().keys())
                    benchmark::DoNotOptimize(rows.data(rows.index(row), role));
            applyUs = msBetween(applyStarted, Clock::now()) * 1000;
            applied = true;
            loop.quit();
        },
        [](QString failure) { std::fprintf(stderr, "recompute failed: %s\n", qPrintable(failure)); });

    const auto type = [&](const QString &query) {
        GlobalSearchRequest request;
        request.document = doc;
        request.parental = parental;
        request.recentChannels = recent;
        request.query = query;
        request.cache = shown.results.cache;
        applied = false;
        const Clock::time_point started = Clock::now();
        runner.request(std::move(request));
        const double requestUs = msBetween(started, Clock::now()) * 1000;
        // A worker that ends before the request awaits it resumes the request at once, inside the call.
        if (!applied) loop.exec();
        Sample sample;
        sample.kind = query.isEmpty()                ? Recompute::browse
                      : shown.results.stats.narrowed ? Recompute::narrowed
                                                     : Recompute::full;
        sample.workerMs = msBetween(timing->started, timing->finished);
        sample.uiUs = requestUs + applyUs;
        sample.postUs = msBetween(timing->finished, applyStarted) * 1000;
        sample.matches = shown.results.liveCount + shown.results.movieCount + shown.results.seriesCount;
        return sample;
    };

    type(u""_qs);
    type(u"warm"_qs); // waits for the index, prepared once for the document
    std::vector<std::vector<Sample>> byKeystroke(keystrokes().size());
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t k = 0; k < keystrokes().size(); ++k)
                byKeystroke[k].push_back(type(keystrokes()[k]));
        }
    }

    std::printf("\n%zu entries, parental filter %s, %d cores: median of %d rounds per keystroke\n",
                doc->channels().size() + doc->movies().size() + doc->series().size(), locked ? "locked" : "off",
                QThread::idealThreadCount(), kRounds);
    std::printf("  %-14s %-9s %10s %10s %10s %10s\n", "query", "recompute", "worker_ms", "ui_us", "post_us", "matches");
    std::map<Recompute, std::vector<double>> worker, ui;
    for (std::size_t k = 0; k < keystrokes().size(); ++k) {
        std::vector<double> workerMs, uiUs, postUs;
        for (const Sample &sample : byKeystroke[k]) {
            workerMs.push_back(sample.workerMs);
            uiUs.push_back(sample.uiUs);
            postUs.push_back(sample.postUs);
            worker[sample.kind].push_back(sample.workerMs);
            ui[sample.kind].push_back(sample.uiUs);
        }
        const QString quoted = u'"' + keystrokes()[k] + u'"';
        std::printf("  %-14s %-9s %10.3f %10.1f %10.1f %10lld\n", qPrintable(quoted),
                    label(byKeystroke[k].front().kind), percentile(workerMs, 0.5), percentile(uiUs, 0.5),
                    percentile(postUs, 0.5), static_cast<long long>(byKeystroke[k].front().matches));
    }
    std::fflush(stdout);

    std::vector<double> allUi;
    for (const Recompute kind : {Recompute::browse, Recompute::full, Recompute::narrowed}) {
        state.counters[std::string(label(kind)) + "_p50_ms"] = percentile(worker[kind], 0.5);
        state.counters[std::string(label(kind)) + "_p95_ms"] = percentile(worker[kind], 0.95);
        allUi.insert(allUi.end(), ui[kind].begin(), ui[kind].end());
    }
    state.counters["ui_p50_us"] = percentile(allUi, 0.5);
    state.counters["ui_p95_us"] = percentile(allUi, 0.95);

    // The same full scans in one thread, for the cost per core.
    const GlobalSearchIndexPtr index =
        shown.results.cache.index ? shown.results.cache.index : GlobalSearchIndex::build(doc, threadPoolChunkRunner());
    std::vector<double> oneCore;
    for (const QString &query : {u"n"_qs, u"news"_qs, u"w"_qs, u"world n"_qs}) {
        GlobalSearchRequest request;
        request.document = doc;
        request.index = index;
        request.parental = parental;
        request.query = query;
        const Clock::time_point started = Clock::now();
        benchmark::DoNotOptimize(GlobalSearchEngine::recomputeMatches(request, sequentialChunkRunner()));
        oneCore.push_back(msBetween(started, Clock::now()));
    }
    state.counters["full_1core_ms"] = percentile(oneCore, 0.5);
    state.counters["cores"] = QThread::idealThreadCount();
}

BENCHMARK(prepareIndex)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(typing)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
