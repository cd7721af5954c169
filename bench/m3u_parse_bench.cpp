// M3U load speed and memory: bytes in memory to a PlaylistDocument, decoding included, as PlaylistLoader
// does it once the bytes are read.
//
//   m3u_parse_bench                          every benchmark below
//   m3u_parse_bench --benchmark_filter='load/provider/1000000'   one case per process, for a clean peak
//   m3u_parse_bench <playlist file>          loads that file once and prints one summary line
//   m3u_parse_bench --write-playlist <compact|provider> <entries> <path>   writes a generated playlist
//
// load/<shape>/<entries>: generated playlists of the compact and the provider shape (m3u_playlist_generator.h).
// release/1000000: drops a loaded provider document of a million entries as a source switch does;
// ui_stall_ms is how long the dropping thread was held, freed_ms how long until its memory was free.
//
// MB is 1,048,576 bytes of input. Peak memory is the process's peak resident set, which includes the
// input bytes (and, for generated playlists, nothing else held beside them).

#include "m3u_playlist_generator.h"

#include "core/text/text.h"
#include "domain/models/background_release.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using nimbral::M3uParser;
using nimbral::PlaylistDocumentPtr;
using nimbral::PlaylistSourceType;
using nimbral::bench::M3uPlaylistGenerator;
using nimbral::bench::M3uPlaylistShape;

constexpr double kBytesPerMb = 1048576.0;

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

int64_t entryCount(const PlaylistDocumentPtr &document) {
    int64_t entries = static_cast<int64_t>(document->channels().size() + document->movies().size());
    for (const auto &series : document->series())
        entries += static_cast<int64_t>(series->m3uEpisodes().size());
    return entries;
}

// What the loader does with the bytes of a remote playlist: parse them against its address.
PlaylistDocumentPtr load(QByteArray bytes) {
    return M3uParser().parseBytesSync(std::move(bytes), QStringLiteral("bench"), PlaylistSourceType::remoteUrl,
                                      QStringLiteral("Bench"),
                                      QStringLiteral("http://line.example-provider.invalid:8080/get.php"));
}

QByteArray generated(M3uPlaylistShape shape, int entries) {
    QByteArray bytes = M3uPlaylistGenerator(shape).generate(entries);
    bytes.squeeze();
    malloc_trim(0); // the generator's scratch should not count towards the load's peak
    return bytes;
}

void loadGeneratedPlaylist(benchmark::State &state, M3uPlaylistShape shape) {
    const QByteArray bytes = generated(shape, static_cast<int>(state.range(0)));
    int64_t accepted = 0;
    for (auto _ : state) {
        PlaylistDocumentPtr document = load(bytes);
        state.PauseTiming();
        accepted = entryCount(document);
        document.reset();
        nimbral::waitForBackgroundReleases();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MBps"] =
        benchmark::Counter(static_cast<double>(bytes.size()) * iterations / kBytesPerMb, benchmark::Counter::kIsRate);
    state.counters["entries"] = static_cast<double>(accepted);
    state.counters["input_mb"] = static_cast<double>(bytes.size()) / kBytesPerMb;
    state.counters["peak_rss_mb"] = peakResidentMb();
}

BENCHMARK_CAPTURE(loadGeneratedPlaylist, compact, M3uPlaylistShape::compact)
    ->Name("load/compact")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(loadGeneratedPlaylist, provider, M3uPlaylistShape::provider)
    ->Name("load/provider")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void releaseDocument(benchmark::State &state) {
    double stallMs = 0;
    double freedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlaylistDocumentPtr document = load(generated(M3uPlaylistShape::provider, static_cast<int>(state.range(0))));
        state.ResumeTiming();
        QElapsedTimer stopwatch;
        stopwatch.start();
        document.reset();
        stallMs = static_cast<double>(stopwatch.nsecsElapsed()) / 1e6;
        nimbral::waitForBackgroundReleases();
        freedMs = static_cast<double>(stopwatch.nsecsElapsed()) / 1e6;
    }
    state.counters["ui_stall_ms"] = stallMs;
    state.counters["freed_ms"] = freedMs;
}

BENCHMARK(releaseDocument)->Name("release")->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int loadFile(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    QByteArray bytes = file.readAll();
    const int64_t size = bytes.size();
    QElapsedTimer stopwatch;
    stopwatch.start();
    const PlaylistDocumentPtr document = load(std::move(bytes));
    const double seconds = static_cast<double>(stopwatch.nsecsElapsed()) / 1e9;

    std::printf("entries=%lld bytes=%lld seconds=%.3f MBps=%.1f peak_rss_mb=%.0f\n",
                static_cast<long long>(entryCount(document)), static_cast<long long>(size), seconds,
                static_cast<double>(size) / kBytesPerMb / seconds, peakResidentMb());
    return 0;
}

int writePlaylist(const char *shapeName, const char *entries, const char *path) {
    const bool provider = std::strcmp(shapeName, "provider") == 0;
    if (!provider && std::strcmp(shapeName, "compact") != 0) {
        std::fprintf(stderr, "shape is compact or provider\n");
        return 1;
    }
    const QByteArray bytes = M3uPlaylistGenerator(provider ? M3uPlaylistShape::provider : M3uPlaylistShape::compact)
                                 .generate(std::atoi(entries));
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("bytes=%lld\n", static_cast<long long>(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        if (argc == 5 && std::strcmp(argv[1], "--write-playlist") == 0) return writePlaylist(argv[2], argv[3], argv[4]);
        if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) return loadFile(argv[1]);
    } catch (const nimbral::M3uParseException &failure) {
        std::fprintf(stderr, "%s: %s\n", nimbral::text::toUtf8(failure.title()).constData(),
                     nimbral::text::toUtf8(failure.message()).constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
