// HttpClient receiving a large body over loopback into memory, against the curl program in the same run.
//
//   http_client_bench
//
// loopbackBody: one GET of a 250 MB body (Content-Length, identity) from a server on its own thread.
// client_mb_s is the client's rate, curl_mb_s that of `curl -o /dev/null` from the same server just before,
// rate_ratio their ratio (goal: at least 0.5); peak_ratio is the rise of the process's resident peak over
// the body size (goal: under 1.2); ui_stall_ms the longest gap between two ticks of a 1 ms timer on the
// UI thread while the body arrives.
// gzipPlaylist: the same for a 150 MiB playlist sent as gzip (decoded by the client); only ui_stall_ms and
// the rate of decoded bytes.
// tlsBody/<framing>: one GET of a 350 MiB body (the playlist cap) over TLS from a server on its own thread, sent
// with a Content-Length (framing 0) or in 1 MiB chunks (framing 1); client_mb_s and cpu_s, the process's CPU
// time per download (the server's encryption included, the same for every build of the client). On a busy
// machine compare instruction counts instead: `valgrind --tool=callgrind --separate-threads=yes
// http_client_bench --benchmark_filter=tlsBody/0/` writes one file per thread, the network thread's is the client.

#include "core/io/gzip.h"
#include "core/net/http_client.h"
#include "support/loopback_certificate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace nimbral;

constexpr qint64 kBodyBytes = 250'000'000;
constexpr double kBytesPerMb = 1e6;

// The loopback certificate's server side, for the TLS case.
class TlsServerContext {
public:
    TlsServerContext() : m_context(SSL_CTX_new(TLS_server_method())) {
        BIO *certificate = BIO_new_mem_buf(testing::kLoopbackCertificate, -1);
        BIO *key = BIO_new_mem_buf(testing::kLoopbackKey, -1);
        X509 *x509 = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
        EVP_PKEY *privateKey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
        m_ok = x509 && privateKey && SSL_CTX_use_certificate(m_context, x509) == 1 &&
               SSL_CTX_use_PrivateKey(m_context, privateKey) == 1;
        X509_free(x509);
        EVP_PKEY_free(privateKey);
        BIO_free(certificate);
        BIO_free(key);
    }
    ~TlsServerContext() { SSL_CTX_free(m_context); }
    TlsServerContext(const TlsServerContext &) = delete;
    TlsServerContext &operator=(const TlsServerContext &) = delete;
    bool ok() const { return m_ok; }
    SSL_CTX *get() const { return m_context; }

private:
    SSL_CTX *m_context;
    bool m_ok = false;
};

// Answers every connection with one reply and closes it: `head`, `body` sent `repeat` times, then `tail`; over
// TLS when given a context.
class BodyServer {
public:
    BodyServer(QByteArray head, QByteArray body, qint64 repeat, QByteArray tail = {}, SSL_CTX *tls = nullptr)
        : m_head(std::move(head)), m_body(std::move(body)), m_repeat(repeat), m_tail(std::move(tail)), m_tls(tls) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~BodyServer() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    QString url() const { return QStringLiteral("%1://127.0.0.1:%2/body").arg(m_tls ? "https" : "http").arg(m_port); }

private:
    void serve() {
        while (!m_stop) {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            if (peer < 0) return;
            SSL *ssl = nullptr;
            if (m_tls) {
                ssl = SSL_new(m_tls);
                SSL_set_fd(ssl, peer);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    ::close(peer);
                    continue;
                }
            }
            char request[4096];
            QByteArray seen;
            while (!seen.contains("\r\n\r\n")) {
                const ssize_t got =
                    ssl ? SSL_read(ssl, request, sizeof request) : ::read(peer, request, sizeof request);
                if (got <= 0) break;
                seen.append(request, got);
            }
            bool ok = writeAll(peer, ssl, m_head);
            for (qint64 i = 0; ok && i < m_repeat; ++i)
                ok = writeAll(peer, ssl, m_body);
            if (ok) writeAll(peer, ssl, m_tail);
            if (ssl) {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            ::close(peer);
        }
    }
    static bool writeAll(int peer, SSL *ssl, const QByteArray &bytes) {
        qint64 done = 0;
        while (done < bytes.size()) {
            const auto left = static_cast<size_t>(bytes.size() - done);
            const ssize_t wrote = ssl ? SSL_write(ssl, bytes.constData() + done, static_cast<int>(left))
                                      : ::send(peer, bytes.constData() + done, left, MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            done += wrote;
        }
        return true;
    }

    QByteArray m_head;
    QByteArray m_body;
    qint64 m_repeat;
    QByteArray m_tail;
    SSL_CTX *m_tls;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

qint64 statusField(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

struct Received {
    qint64 bytes = 0;
    double seconds = 0;
    double stallMs = 0;
    qint64 peakRise = 0;
};

QCoro::Task<> fetch(net::HttpClient *client, QString url, qint64 *bytes, bool *done, QEventLoop *loop) {
    net::HttpRequest request;
    request.url = Uri::parse(url).value();
    const net::HttpResponse response = co_await client->send(std::move(request));
    *bytes = response.body.size();
    *done = true;
    loop->quit();
}

Received receive(const QString &url) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const qint64 residentBefore = statusField("VmRSS:");

    net::HttpClient client;
    QEventLoop loop;
    Received received;
    bool done = false;
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    QCoro::Task<> task = fetch(&client, url, &received.bytes, &done, &loop);
    if (!done) loop.exec();
    received.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    ticker.stop();
    received.stallMs = static_cast<double>(longestGapNs) / 1e6;
    received.peakRise = statusField("VmHWM:") - residentBefore;
    return received;
}

double curlRate(const QString &url) {
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                        QStringLiteral("-w"), QStringLiteral("%{speed_download}"), url});
    curl.waitForFinished(-1);
    return curl.readAllStandardOutput().toDouble() / kBytesPerMb;
}

void loopbackBody(benchmark::State &state) {
    constexpr qint64 kPiece = 1'000'000;
    BodyServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kBodyBytes) + "\r\n\r\n",
                      QByteArray(kPiece, 'b'), kBodyBytes / kPiece);
    double clientRate = 0, curlMbS = 0, stall = 0, peakRatio = 0;
    for (auto _ : state) {
        curlMbS = std::max(curlMbS, curlRate(server.url()));
        const Received received = receive(server.url());
        if (received.bytes != kBodyBytes) state.SkipWithError("the body came back cut");
        clientRate = std::max(clientRate, static_cast<double>(received.bytes) / kBytesPerMb / received.seconds);
        stall = std::max(stall, received.stallMs);
        peakRatio = std::max(peakRatio, static_cast<double>(received.peakRise) / static_cast<double>(kBodyBytes));
    }
    state.counters["client_mb_s"] = clientRate;
    state.counters["curl_mb_s"] = curlMbS;
    state.counters["rate_ratio"] = curlMbS > 0 ? clientRate / curlMbS : 0;
    state.counters["peak_ratio"] = peakRatio;
    state.counters["ui_stall_ms"] = stall;
}

void gzipPlaylist(benchmark::State &state) {
    QByteArray plain = "#EXTM3U\n";
    plain.reserve(150 * 1024 * 1024 + 256);
    for (int channel = 1; plain.size() < 150 * 1024 * 1024; ++channel)
        plain += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(channel) + "\" group-title=\"Group " +
                 QByteArray::number(channel % 97) + "\",Channel " + QByteArray::number(channel) +
                 "\nhttp://provider.example:8080/live/user/pass/" + QByteArray::number(channel) + ".ts\n";
    const QByteArray zipped = io::gzipCompress(plain);
    BodyServer server("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                          QByteArray::number(zipped.size()) + "\r\n\r\n",
                      zipped, 1);
    double rate = 0, stall = 0;
    for (auto _ : state) {
        const Received received = receive(server.url());
        if (received.bytes != plain.size()) state.SkipWithError("the body came back cut");
        rate = std::max(rate, static_cast<double>(received.bytes) / kBytesPerMb / received.seconds);
        stall = std::max(stall, received.stallMs);
    }
    state.counters["decoded_mb_s"] = rate;
    state.counters["gzip_mb"] = static_cast<double>(zipped.size()) / kBytesPerMb;
    state.counters["ui_stall_ms"] = stall;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void tlsBody(benchmark::State &state) {
    constexpr qint64 kPiece = 1024 * 1024;
    constexpr qint64 kPieces = 350;
    const bool chunked = state.range(0) == 1;
    const TlsServerContext tls;
    if (!tls.ok()) {
        state.SkipWithError("the loopback certificate did not load");
        return;
    }
    const testing::ScopedTrust trust;
    const QByteArray piece(kPiece, 'b');
    const QByteArray head =
        chunked ? QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
                : "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kPiece * kPieces) + "\r\n\r\n";
    // Each chunk is one piece with its framing.
    const QByteArray framed = QByteArray::number(kPiece, 16) + "\r\n" + piece + "\r\n";
    BodyServer server(head, chunked ? framed : piece, kPieces, chunked ? "0\r\n\r\n" : "", tls.get());
    double rate = 0, cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const Received received = receive(server.url());
        cpu = processCpuSeconds() - cpuBefore;
        if (received.bytes != kPiece * kPieces) state.SkipWithError("the body came back cut");
        rate = static_cast<double>(received.bytes) / kBytesPerMb / received.seconds;
        state.counters["client_mb_s"] = rate;
        state.counters["cpu_s"] = cpu;
    }
}

BENCHMARK(loopbackBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(gzipPlaylist)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(tlsBody)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
