// XMLTV parse speed and memory.
//
//   xmltv_parse_bench                   a generated 7-day guide of 2,000 channels (about 150 MB)
//   xmltv_parse_bench <guide file>      parses that file (UTF-8, fetch time now) once and prints one line
//   xmltv_parse_bench --write-guide <path>   writes the generated guide to a file
//
// MB is 1,048,576 bytes of UTF-8 input. Peak memory is the process's peak resident set, which includes
// the input bytes (and, for the generated guide, nothing else held beside them).

#include "xmltv_guide_generator.h"

#include "core/text/text.h"
#include "core/time/clock.h"
#include "infrastructure/epg/xmltv_parser.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

using nimbral::Instant;
using nimbral::XmltvParsedFeed;
using nimbral::XmltvParser;

constexpr double kBytesPerMb = 1048576.0;

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

Instant now() {
    return nimbral::SystemClock().now();
}

// Today's UTC midnight: the guide covers the next seven days, as a freshly fetched feed does.
QByteArray generatedGuide() {
    const int64_t day = 86'400'000'000;
    const int64_t micros = now().micros();
    nimbral::bench::XmltvGuideShape shape;
    shape.start = Instant::fromMicros(micros - micros % day, true);
    return nimbral::bench::XmltvGuideGenerator(shape).generate();
}

void printSummary(const XmltvParsedFeed &feed, int64_t bytes, double seconds) {
    std::printf("channels=%lld programmes=%lld bytes=%lld seconds=%.3f MBps=%.1f peak_rss_mb=%.0f\n",
                static_cast<long long>(feed.channels->size()), static_cast<long long>(feed.programCount),
                static_cast<long long>(bytes), seconds, static_cast<double>(bytes) / kBytesPerMb / seconds,
                peakResidentMb());
}

void parseGeneratedGuide(benchmark::State &state) {
    const QByteArray guide = generatedGuide();
    const Instant fetchedAt = now();
    int64_t programmes = 0;
    for (auto _ : state) {
        XmltvParsedFeed feed = XmltvParser::parseUtf8Sync(guide, fetchedAt);
        state.PauseTiming();
        programmes = feed.programCount;
        feed = XmltvParsedFeed();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["MBps"] =
        benchmark::Counter(static_cast<double>(guide.size()) * iterations / kBytesPerMb, benchmark::Counter::kIsRate);
    state.counters["programmes"] = static_cast<double>(programmes);
    state.counters["input_mb"] = static_cast<double>(guide.size()) / kBytesPerMb;
    state.counters["peak_rss_mb"] = peakResidentMb();
}

BENCHMARK(parseGeneratedGuide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int parseFile(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    QElapsedTimer stopwatch;
    stopwatch.start();
    const XmltvParsedFeed feed = XmltvParser::parseUtf8Sync(bytes, now());
    const double seconds = static_cast<double>(stopwatch.nsecsElapsed()) / 1e9;
    printSummary(feed, bytes.size(), seconds);
    return 0;
}

int writeGuide(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    const QByteArray guide = generatedGuide();
    if (!file.open(QIODevice::WriteOnly) || file.write(guide) != guide.size()) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::printf("bytes=%lld\n", static_cast<long long>(guide.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "--write-guide") == 0) return writeGuide(argv[2]);
        if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) return parseFile(argv[1]);
    } catch (const nimbral::XmltvParseException &failure) {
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
