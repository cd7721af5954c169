// Library cache of a large catalogue: how long a save and a load take, how big the file is, and how long
// the UI thread is blocked meanwhile.
//
//   library_cache_bench
//   library_cache_bench --benchmark_filter='/playlist/1000000'   one document per process, for a clean peak
//
// Documents: xtream/100000 (30,000 live channels, 60,000 movies, 10,000 series) and xtream/170000 (50,000,
// 100,000 and 20,000), built from generated catalogue replies as an Xtream import builds them;
// playlist/1000000, a provider-shaped M3U playlist of a million entries (m3u_playlist_generator.h) as a
// local-file import parses it.
//
// saveLibraryCache: SourceVaultStorage::saveLibraryCache, i.e. serialising, gzip, protection on a worker,
// then the atomic write on the UI thread. file_mb is the protected file, json_mb the JSON inside it.
// loadLibraryCache: SourceVaultStorage::loadLibraryCache with the saved secret, i.e. reading, unprotection,
// gunzip, parsing and rebuilding the document (addresses re-formed) on a worker.
// ui_stall_ms is the longest gap between two ticks of a 1 ms timer on the UI thread during the operation.
// document_mb is the heap the document holds; peak_x_document is the memory the operation needs at its
// peak over the document's: for a save, the document plus what the save adds at its peak; for a load, what
// the load adds at its peak, the loaded document included (resident high-water marks, so 1.0 means nothing
// beyond the document).

#include "cache_bench_support.h"
#include "m3u_playlist_generator.h"
#include "xtream_catalog_generator.h"
#include "xtream_library_inputs.h"

#include "core/io/gzip.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "domain/models/background_release.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/storage/library_cache_codec.h"
#include "infrastructure/storage/source_vault_storage.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <QFile>
#include <malloc.h>

#include <cstring>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace {

using nimbral::PlaylistDocumentPtr;
using nimbral::bench::restartPeak;
using nimbral::bench::runMeasuringStall;
using nimbral::bench::statusKib;

constexpr double kBytesPerMb = 1048576.0;
const QString kSourceId = QStringLiteral("src_bench");
const QString kServer = QStringLiteral("http://line.example-provider.invalid:8080");

enum class Shape { xtream100k, xtream170k, playlist1m };

struct BuiltDocument {
    PlaylistDocumentPtr document;
    double heapBytes = 0;
};

double heapInUse() {
    return static_cast<double>(mallinfo2().uordblks) + static_cast<double>(mallinfo2().hblkhd);
}

PlaylistDocumentPtr build(Shape shape) {
    if (shape == Shape::playlist1m) {
        return nimbral::M3uParser().parseBytesSync(
            nimbral::bench::M3uPlaylistGenerator(nimbral::bench::M3uPlaylistShape::provider).generate(1'000'000),
            QStringLiteral("playlist.m3u"), nimbral::PlaylistSourceType::localFile, QStringLiteral("Bench"));
    }
    const nimbral::bench::XtreamCatalogSize size =
        shape == Shape::xtream100k
            ? nimbral::bench::XtreamCatalogSize{.liveStreams = 30'000, .movies = 60'000, .series = 10'000}
            : nimbral::bench::XtreamCatalogSize{.liveStreams = 50'000, .movies = 100'000, .series = 20'000};
    const nimbral::bench::XtreamCatalogReplies bodies = nimbral::bench::XtreamCatalogGenerator().generate(size);
    return nimbral::XtreamLibraryBuilder::buildFullLibraryDocumentSync(nimbral::bench::decodedLibraryInputs(bodies));
}

// Built on first use, so a filtered run builds only its own.
const BuiltDocument &document(Shape shape) {
    static std::map<Shape, BuiltDocument> built;
    auto found = built.find(shape);
    if (found == built.end()) {
        malloc_trim(0);
        const double before = heapInUse();
        BuiltDocument entry{build(shape), 0};
        malloc_trim(0);
        entry.heapBytes = heapInUse() - before;
        found = built.emplace(shape, std::move(entry)).first;
    }
    return found->second;
}

// The peak since restartPeak, over the document's memory: a save holds the document from the start, a load
// builds it.
double peakOverDocument(double residentBefore, double documentBytes, bool documentHeldBefore) {
    const double peak = statusKib("VmHWM:") * 1024.0;
    return (peak - residentBefore + (documentHeldBefore ? documentBytes : 0)) / documentBytes;
}

int64_t itemCount(const PlaylistDocumentPtr &doc) {
    return static_cast<int64_t>(doc->channels().size() + doc->movies().size() + doc->series().size());
}

nimbral::SavedSourceRecord record() {
    nimbral::SavedSourceRecord::Fields fields;
    fields.sourceId = kSourceId;
    fields.playlistName = QStringLiteral("Bench");
    return nimbral::SavedSourceRecord(std::move(fields));
}

nimbral::SavedSourceSecret secret() {
    return nimbral::SavedSourceSecret(nimbral::SavedSourceSecret::Fields{.sourceId = kSourceId,
                                                                         .xtreamServerUrl = kServer,
                                                                         .xtreamUsername = QStringLiteral("u48213"),
                                                                         .xtreamPassword = QStringLiteral("p90412")});
}

QCoro::Task<bool> done(QCoro::Task<> task) {
    co_await task;
    co_return true;
}

struct BenchVault {
    QTemporaryDir root;
    nimbral::SafeLogger logger{std::nullopt, false};
    std::shared_ptr<const nimbral::DataProtector> protector =
        std::make_shared<const nimbral::DataProtector>(root.path() + QStringLiteral("/vault.key"));
    nimbral::SourceVaultStorage storage{logger, root.path() + QStringLiteral("/vault"), protector};
};

void saveLibraryCache(benchmark::State &state, Shape shape) {
    const BuiltDocument &built = document(shape);
    const PlaylistDocumentPtr &doc = built.document;
    BenchVault vault;
    double stallMs = 0;
    double peakRatio = 0;
    for (auto _ : state) {
        const double before = restartPeak();
        stallMs = std::max(stallMs, runMeasuringStall<bool>(done(vault.storage.saveLibraryCache(doc, kSourceId))));
        peakRatio = std::max(peakRatio, peakOverDocument(before, built.heapBytes, true));
    }
    const QString file = vault.storage._cacheFileFor(kSourceId);
    const QByteArray json = nimbral::LibraryCacheCodec::cacheJsonText(*doc);
    state.counters["items"] = static_cast<double>(itemCount(doc));
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / kBytesPerMb;
    state.counters["json_mb"] = static_cast<double>(json.size()) / kBytesPerMb;
    state.counters["ui_stall_ms"] = stallMs;
    state.counters["document_mb"] = built.heapBytes / kBytesPerMb;
    state.counters["peak_x_document"] = peakRatio;
}

void loadLibraryCache(benchmark::State &state, Shape shape) {
    BenchVault vault;
    const BuiltDocument &built = document(shape);
    const double documentBytes = built.heapBytes;
    runMeasuringStall<bool>(done(vault.storage.saveLibraryCache(built.document, kSourceId)));
    double stallMs = 0;
    double peakRatio = 0;
    int64_t items = 0;
    for (auto _ : state) {
        std::optional<PlaylistDocumentPtr> loaded;
        const double before = restartPeak();
        stallMs = std::max(stallMs, runMeasuringStall(vault.storage.loadLibraryCache(record(), secret()), &loaded));
        peakRatio = std::max(peakRatio, peakOverDocument(before, documentBytes, false));
        if (!loaded || !*loaded) {
            state.SkipWithError("the cache did not load");
            break;
        }
        state.PauseTiming();
        items = itemCount(*loaded);
        loaded.reset();
        // The document is freed on a background thread; each load is measured on its own, not beside that.
        nimbral::waitForBackgroundReleases();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["file_mb"] =
        static_cast<double>(QFileInfo(vault.storage._cacheFileFor(kSourceId)).size()) / kBytesPerMb;
    state.counters["ui_stall_ms"] = stallMs;
    state.counters["document_mb"] = documentBytes / kBytesPerMb;
    state.counters["peak_x_document"] = peakRatio;
}

BENCHMARK_CAPTURE(saveLibraryCache, xtream / 100000, Shape::xtream100k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(loadLibraryCache, xtream / 100000, Shape::xtream100k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(saveLibraryCache, xtream / 170000, Shape::xtream170k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(loadLibraryCache, xtream / 170000, Shape::xtream170k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(saveLibraryCache, playlist / 1000000, Shape::playlist1m)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(loadLibraryCache, playlist / 1000000, Shape::playlist1m)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
