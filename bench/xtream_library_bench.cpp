// Xtream library document: speed, memory, and what an import of a large account costs the UI thread.
//
//   xtream_library_bench                                  both measurements below
//   xtream_library_bench --benchmark_filter=buildLibrary  decoding plus building only, for a clean peak
//
// buildLibraryDocument/threads:0 and :1: the six catalogue replies of an account with 50,000 live streams, 100,000
// movies and 20,000 series, decoded from UTF-8 as the client receives them and built into the document, as the worker
// does during an import. Peak memory is the process's peak resident set (generated replies included).
//
// importOverLoopback: the whole import against a player API on 127.0.0.1 that runs on its own thread, with a
// 1 ms timer on the UI thread; ui_stall_ms is the longest gap between two of its ticks, i.e. the longest
// time the UI thread was blocked during the import.
//
// transferOverLoopback: the movie list alone fetched by a bare HttpClient, measured the same way: the stall
// that receiving such a body costs by itself, to compare the import with.

#include "xtream_catalog_generator.h"
#include "xtream_library_inputs.h"

#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "domain/models/background_release.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_library_builder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using nimbral::PlaylistDocumentPtr;
using nimbral::bench::XtreamCatalogGenerator;
using nimbral::bench::XtreamCatalogReplies;
using nimbral::bench::XtreamCatalogSize;

constexpr double kBytesPerMb = 1048576.0;

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

const XtreamCatalogReplies &replies() {
    static const XtreamCatalogReplies generated = XtreamCatalogGenerator().generate(XtreamCatalogSize{});
    return generated;
}

int64_t itemCount(const PlaylistDocumentPtr &document) {
    return static_cast<int64_t>(document->channels().size() + document->movies().size() + document->series().size());
}

PlaylistDocumentPtr decodeAndBuild(const XtreamCatalogReplies &bodies) {
    return nimbral::XtreamLibraryBuilder::buildFullLibraryDocumentSync(nimbral::bench::decodedLibraryInputs(bodies));
}

// threads 0: the build as the import runs it, on a worker that may hand lists to other workers; threads 1:
// on the one thread of a pool of one, where the lists wait for that thread, read one after another.
void buildLibraryDocument(benchmark::State &state) {
    const XtreamCatalogReplies &bodies = replies();
    if (state.range(0) == 1) QThreadPool::globalInstance()->setMaxThreadCount(1);
    int64_t items = 0;
    double firstPeakMb = 0;
    for (auto _ : state) {
        PlaylistDocumentPtr document = QtConcurrent::run([&bodies] { return decodeAndBuild(bodies); }).result();
        state.PauseTiming();
        items = itemCount(document);
        // Freed memory that the allocator keeps for later would add up over the iterations: the peak is
        // that of the first build, as an import makes one.
        if (firstPeakMb == 0) firstPeakMb = peakResidentMb();
        document.reset();
        nimbral::waitForBackgroundReleases();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["input_mb"] = static_cast<double>(bodies.totalBytes()) / kBytesPerMb;
    state.counters["peak_rss_mb"] = firstPeakMb;
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

BENCHMARK(buildLibraryDocument)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A player API that answers from its own thread, so serving the replies costs the measured thread nothing.
class ThreadedPlayerApi {
public:
    explicit ThreadedPlayerApi(const XtreamCatalogReplies &bodies) : m_bodies(bodies) {
        m_thread.start();
        m_server = new QTcpServer;
        m_server->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_server, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ThreadedPlayerApi() {
        QMetaObject::invokeMethod(m_server, &QObject::deleteLater);
        m_thread.quit();
        m_thread.wait();
    }
    QString serverUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    void listen() {
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                auto pending = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    pending->append(socket->readAll());
                    for (qsizetype end = pending->indexOf("\r\n\r\n"); end >= 0; end = pending->indexOf("\r\n\r\n")) {
                        const QByteArray requestLine = pending->left(pending->indexOf("\r\n"));
                        pending->remove(0, end + 4);
                        const QByteArray &body = bodyFor(requestLine);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                      QByteArray::number(body.size()) + "\r\n\r\n");
                        socket->write(body);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    const QByteArray &bodyFor(const QByteArray &requestLine) const {
        static const QByteArray login = R"({"user_info":{"auth":1,"status":"Active","exp_date":null,)"
                                        R"("allowed_output_formats":["m3u8","ts"]},"server_info":{"timezone":"UTC"}})";
        const qsizetype at = requestLine.indexOf("action=");
        if (at < 0) return login;
        const qsizetype from = at + 7;
        const qsizetype to =
            std::min(requestLine.indexOf('&', from) < 0 ? requestLine.size() : requestLine.indexOf('&', from),
                     requestLine.indexOf(' ', from));
        const QByteArray action = requestLine.mid(from, to - from);
        if (action == "get_live_categories") return m_bodies.liveCategories;
        if (action == "get_live_streams") return m_bodies.liveStreams;
        if (action == "get_vod_categories") return m_bodies.vodCategories;
        if (action == "get_vod_streams") return m_bodies.vodStreams;
        if (action == "get_series_categories") return m_bodies.seriesCategories;
        return m_bodies.series;
    }

    const XtreamCatalogReplies &m_bodies;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
};

// The longest gap between the ticks of a 1 ms timer on this thread while it runs.
class StallMeter {
public:
    StallMeter() {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_ticker.start(1);
        m_sinceTick.start();
    }
    double longestMs() const { return m_longestMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

template <typename T> struct Outcome {
    T value{};
    std::exception_ptr error;
    bool finished = false;
    QEventLoop *loop = nullptr;
};

template <typename T> QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        out->value = co_await task;
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
    if (out->loop) out->loop->quit();
}

// Runs the task on a local event loop; the stall meter sees every tick the loop could serve.
template <typename T> T runOnLoop(QCoro::Task<T> task, double &longestStallMs) {
    auto outcome = std::make_shared<Outcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    const StallMeter meter;
    settle(std::move(task), outcome);
    if (!outcome->finished) loop.exec();
    longestStallMs = std::max(longestStallMs, meter.longestMs());
    if (outcome->error) std::rethrow_exception(outcome->error);
    return std::move(outcome->value);
}

void importOverLoopback(benchmark::State &state) {
    const ThreadedPlayerApi api(replies());
    nimbral::SafeLogger logger(std::nullopt, false);
    const nimbral::XtreamClient client(logger, {});
    double longestStallMs = 0;
    int64_t items = 0;
    for (auto _ : state) {
        PlaylistDocumentPtr document = runOnLoop(
            client.connectAndLoadLibrary({api.serverUrl(), QStringLiteral("u48213"), QStringLiteral("p90412"), {}},
                                         QStringLiteral("Bench"), {}, std::make_shared<nimbral::OperationToken>(1)),
            longestStallMs);
        state.PauseTiming();
        items = itemCount(document);
        document.reset();
        nimbral::waitForBackgroundReleases();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["ui_stall_ms"] = longestStallMs;
    state.counters["peak_rss_mb"] = peakResidentMb();
}

BENCHMARK(importOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void transferOverLoopback(benchmark::State &state) {
    const ThreadedPlayerApi api(replies());
    double longestStallMs = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        nimbral::net::HttpClient client;
        nimbral::net::HttpRequest request;
        request.url = *nimbral::Uri::parse(api.serverUrl() + QStringLiteral("/player_api.php?action=get_vod_streams"));
        const nimbral::net::HttpResponse response = runOnLoop(client.send(std::move(request)), longestStallMs);
        bytes = response.body.size();
    }
    state.counters["body_mb"] = static_cast<double>(bytes) / kBytesPerMb;
    state.counters["ui_stall_ms"] = longestStallMs;
}

BENCHMARK(transferOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
