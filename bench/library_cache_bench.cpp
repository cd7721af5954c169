// Library cache of a large catalogue: how long a save and a load take, how big the file is, and how long
// the UI thread is blocked meanwhile.
//
//   library_cache_bench
//
// The document has 100,000 items (30,000 live channels, 60,000 movies, 10,000 series), built from generated
// catalogue replies as an Xtream import builds it.
//
// saveLibraryCache: SourceVaultStorage::saveLibraryCache, i.e. serialising, gzip, protection on a worker,
// then the atomic write on the UI thread. file_mb is the protected file, json_mb the JSON inside it.
// loadLibraryCache: SourceVaultStorage::loadLibraryCache with the saved secret, i.e. reading, unprotection,
// gunzip, parsing and rebuilding the document (addresses re-formed) on a worker.
// ui_stall_ms is the longest gap between two ticks of a 1 ms timer on the UI thread during the operation.

#include "xtream_catalog_generator.h"
#include "xtream_library_inputs.h"

#include "core/io/gzip.h"
#include "core/json/json.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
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

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace {

using nimbral::PlaylistDocumentPtr;

constexpr double kBytesPerMb = 1048576.0;
const QString kSourceId = QStringLiteral("src_bench");
const QString kServer = QStringLiteral("http://line.example-provider.invalid:8080");

const PlaylistDocumentPtr &document() {
    static const PlaylistDocumentPtr built = [] {
        const nimbral::bench::XtreamCatalogReplies bodies = nimbral::bench::XtreamCatalogGenerator().generate(
            nimbral::bench::XtreamCatalogSize{.liveStreams = 30'000, .movies = 60'000, .series = 10'000});
        return nimbral::XtreamLibraryBuilder::buildFullLibraryDocumentSync(
            nimbral::bench::decodedLibraryInputs(bodies));
    }();
    return built;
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

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    QEventLoop *loop = nullptr;
};

template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        out->value.emplace(co_await task);
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
    if (out->loop) out->loop->quit();
}

QCoro::Task<bool> done(QCoro::Task<> task) {
    co_await task;
    co_return true;
}

// Drives the task on this thread's event loop and returns the longest gap between two 1 ms timer ticks.
template <typename T> double runMeasuringStall(QCoro::Task<T> task, std::optional<T> *result) {
    auto out = std::make_shared<Outcome<T>>();
    QEventLoop loop;
    out->loop = &loop;
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    settle(std::move(task), out); // runs at once up to its first wait; that part counts as a stall too
    longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
    if (!out->finished) loop.exec();
    ticker.stop();
    out->loop = nullptr;
    if (out->error) std::rethrow_exception(out->error);
    if (result) *result = std::move(out->value);
    return static_cast<double>(longestGapNs) / 1e6;
}

struct BenchVault {
    QTemporaryDir root;
    nimbral::SafeLogger logger{std::nullopt, false};
    std::shared_ptr<const nimbral::DataProtector> protector =
        std::make_shared<const nimbral::DataProtector>(root.path() + QStringLiteral("/vault.key"));
    nimbral::SourceVaultStorage storage{logger, root.path() + QStringLiteral("/vault"), protector};
};

void saveLibraryCache(benchmark::State &state) {
    const PlaylistDocumentPtr &doc = document();
    BenchVault vault;
    double stallMs = 0;
    for (auto _ : state) {
        stallMs =
            std::max(stallMs, runMeasuringStall<bool>(done(vault.storage.saveLibraryCache(doc, kSourceId)), nullptr));
    }
    const QString file = vault.storage._cacheFileFor(kSourceId);
    const QByteArray json = nimbral::json::dump(nimbral::LibraryCacheCodec::toCacheJson(*doc));
    state.counters["items"] = static_cast<double>(itemCount(doc));
    state.counters["file_mb"] = static_cast<double>(QFileInfo(file).size()) / kBytesPerMb;
    state.counters["json_mb"] = static_cast<double>(json.size()) / kBytesPerMb;
    state.counters["ui_stall_ms"] = stallMs;
}

void loadLibraryCache(benchmark::State &state) {
    BenchVault vault;
    runMeasuringStall<bool>(done(vault.storage.saveLibraryCache(document(), kSourceId)), nullptr);
    double stallMs = 0;
    int64_t items = 0;
    for (auto _ : state) {
        std::optional<PlaylistDocumentPtr> loaded;
        stallMs = std::max(stallMs, runMeasuringStall(vault.storage.loadLibraryCache(record(), secret()), &loaded));
        if (!loaded || !*loaded) {
            state.SkipWithError("the cache did not load");
            break;
        }
        state.PauseTiming();
        items = itemCount(*loaded);
        loaded.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["file_mb"] =
        static_cast<double>(QFileInfo(vault.storage._cacheFileFor(kSourceId)).size()) / kBytesPerMb;
    state.counters["ui_stall_ms"] = stallMs;
}

BENCHMARK(saveLibraryCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(loadLibraryCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    document(); // built once, outside the measurements
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
