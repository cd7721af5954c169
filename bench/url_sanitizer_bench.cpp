// Redaction speed on log lines, with a realistic number of registered secrets.
//
//   url_sanitizer_bench     one address; a 100 KB log line holding addresses and words; a 100 KB line that
//                           nearly matches a long secret at every position (the worst case of the search)
//
// Every message the program logs goes through SafeLogger::sanitizeText on the UI thread, so the time of a
// long line (a provider error body, a diagnostics report) is time the interface stands still.

#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

using nimbral::SafeLogger;
using nimbral::UrlSanitizer;

constexpr qsizetype kLongLineUnits = 100 * 1024;

// Twenty sources' worth of Xtream user names and passwords, as the vault registers them.
void registerSecrets() {
    static const bool registered = [] {
        QStringList values;
        for (int i = 0; i < 20; ++i) {
            values << QStringLiteral("user%1.name").arg(i) << QStringLiteral(u"pa$$ w\u00f6rd-%1Q").arg(i);
        }
        values << QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab");
        UrlSanitizer::registerSensitiveValues(values);
        return true;
    }();
    (void)registered;
}

QString logLine() {
    const QString pieces[] = {
        QStringLiteral("Request failed for http://h.example:8080/live/user3.name/pa$$%20w%C3%B6rd-3Q/1234.ts "),
        QStringLiteral("with status 404, retry in 5 s; body={\"error\":\"not found\",\"password\":\"x\"} "),
        QStringLiteral("next https://cdn.example/hls/abc/index.m3u8?token=abc&quality=hd|User-Agent=VLC "),
        QStringLiteral("plain words about the guide and 100% of the channels, nothing secret here at all. "),
    };
    QString line;
    for (int i = 0; line.size() < kLongLineUnits; ++i)
        line += pieces[i % 4];
    return line;
}

void BM_SanitizeAddress(benchmark::State &state) {
    registerSecrets();
    const QString address =
        QStringLiteral("http://bob:pw@H.example:8080/files/pa$$ w%C3%B6rd-7Q/x?name=user7.name&n=1");
    for (auto _ : state)
        benchmark::DoNotOptimize(UrlSanitizer::sanitize(address));
}
BENCHMARK(BM_SanitizeAddress);

void BM_SanitizeTextLongLogLine(benchmark::State &state) {
    registerSecrets();
    const QString line = logLine();
    for (auto _ : state)
        benchmark::DoNotOptimize(SafeLogger::sanitizeText(line));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * line.size() * 2);
}
BENCHMARK(BM_SanitizeTextLongLogLine)->Unit(benchmark::kMillisecond);

void BM_SanitizeTextNearMatchesEverywhere(benchmark::State &state) {
    registerSecrets();
    const QString line = QStringLiteral("note ") + QString(kLongLineUnits, u'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(SafeLogger::sanitizeText(line));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * line.size() * 2);
}
BENCHMARK(BM_SanitizeTextNearMatchesEverywhere)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // The registry belongs to the thread of the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
