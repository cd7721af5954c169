#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

// What the benchmarks of views in a window share: percentiles of frame times, waiting on the event loop, and
// a main that renders with Mesa's software OpenGL.
namespace nimbral::bench {

inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::clamp(p * double(values.size() - 1), 0.0, double(values.size() - 1)));
    return values[index];
}

// The frame-time counters of one scroll: count, p50, p95, p99 and the longest, under `prefix`.
inline void reportFrameTimes(benchmark::State &state, const char *prefix, const std::vector<double> &frames) {
    const std::string p(prefix);
    state.counters[p + "_frames"] = double(frames.size());
    state.counters[p + "_p50_ms"] = percentile(frames, 0.50);
    state.counters[p + "_p95_ms"] = percentile(frames, 0.95);
    state.counters[p + "_p99_ms"] = percentile(frames, 0.99);
    state.counters[p + "_max_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
}

// Runs the event loop until `done` holds, checking every millisecond, or until the limit passes.
inline bool waitFor(const std::function<bool()> &done, int limitMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

// The benchmarks of this program under a GUI application, on Mesa's llvmpipe as in CI, so the figures do
// not depend on a GPU.
inline int runWindowBenchmarks(int argc, char **argv) {
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace nimbral::bench
