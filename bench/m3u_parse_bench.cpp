// M3U parse speed and memory.
//
//   m3u_parse_bench                     generated provider-style playlists of 100,000 and 1,000,000 entries
//   m3u_parse_bench --benchmark_filter=/1000000    one size per process (or /100000/), for a clean peak
//   m3u_parse_bench <playlist file>     parses that file (UTF-8) once and prints one summary line
//
// MB is 1,048,576 bytes of UTF-8 input. Peak memory is the process's peak resident set, which includes
// the input text.

#include "m3u_playlist_generator.h"

#include "core/text/text.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

using nimbral::M3uParser;
using nimbral::PlaylistDocumentPtr;
using nimbral::PlaylistSourceType;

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

PlaylistDocumentPtr parse(QStringView text) {
    return M3uParser().parseSync(text, QStringLiteral("bench"), PlaylistSourceType::localFile, QStringLiteral("Bench"),
                                 QStringLiteral("http://line.example-provider.invalid:8080/get.php"));
}

void parseGeneratedPlaylist(benchmark::State &state) {
    const int entries = static_cast<int>(state.range(0));
    QString text = nimbral::bench::M3uPlaylistGenerator().generate(entries);
    const int64_t bytes = nimbral::bench::M3uPlaylistGenerator::utf8Size(text);
    int64_t accepted = 0;
    for (auto _ : state) {
        PlaylistDocumentPtr document = parse(text);
        state.PauseTiming();
        accepted = entryCount(document);
        document.reset();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MBps"] =
        benchmark::Counter(static_cast<double>(bytes) * iterations / kBytesPerMb, benchmark::Counter::kIsRate);
    state.counters["entries_per_s"] =
        benchmark::Counter(static_cast<double>(accepted) * iterations, benchmark::Counter::kIsRate);
    state.counters["input_mb"] = static_cast<double>(bytes) / kBytesPerMb;
    state.counters["peak_rss_mb"] = peakResidentMb();
}

BENCHMARK(parseGeneratedPlaylist)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

int parseFile(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    QByteArray bytes = file.readAll();
    const int64_t byteCount = bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString text = nimbral::text::decodeUtf8Lenient(bytes);
    bytes = QByteArray(); // only the text stays, as in the loader

    QElapsedTimer stopwatch;
    stopwatch.start();
    const PlaylistDocumentPtr document = parse(text);
    const double seconds = static_cast<double>(stopwatch.nsecsElapsed()) / 1e9;

    std::printf("entries=%lld bytes=%lld seconds=%.3f MBps=%.1f peak_rss_mb=%.0f\n",
                static_cast<long long>(entryCount(document)), static_cast<long long>(byteCount), seconds,
                static_cast<double>(byteCount) / kBytesPerMb / seconds, peakResidentMb());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) {
        try {
            return parseFile(argv[1]);
        } catch (const nimbral::M3uParseException &failure) {
            std::fprintf(stderr, "%s: %s\n", nimbral::text::toUtf8(failure.title()).constData(),
                         nimbral::text::toUtf8(failure.message()).constData());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
