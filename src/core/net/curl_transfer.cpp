#include "core/net/curl_transfer.h"

#include "core/net/chunked_body_decoder.h"
#include "core/net/connection_reuse_guard.h"
#include "core/net/http_content_decoder.h"
#include "core/net/http_syntax.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nimbral::net::detail {

using Clock = std::chrono::steady_clock;

// Shared by the caller's side and the network thread; everything but the fixed fields under `mutex`.
struct TransferJob {
    HttpRequest request; // without the callbacks: those run only on the caller's thread
    bool wantsHead = false;
    bool wantsProgress = false;

    std::mutex mutex;
    PendingSend *receiver = nullptr; // none once the caller's side is gone
    qint64 latestReceived = 0;
    std::optional<qint64> latestAnnounced;
    bool progressQueued = false;
};

namespace {

bool namedAs(const QByteArray &name, QByteArrayView wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// A name that is no HTTP token or a value holding CR, LF or NUL would let text from a user add lines.
bool isSendableHeader(const QByteArray &name, const QByteArray &value) {
    if (!isHttpToken(name)) return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// The connection and the framing of the body are the client's; a caller's value would contradict them.
bool isOwnedByTheClient(const QByteArray &name) {
    return namedAs(name, "Host") || namedAs(name, "Content-Length") || namedAs(name, "Transfer-Encoding");
}

bool hasSendableHeader(const HeaderList &headers, QByteArrayView wanted) {
    return std::any_of(headers.begin(), headers.end(), [wanted](const auto &header) {
        return namedAs(header.first, wanted) && isSendableHeader(header.first, header.second);
    });
}

QList<QByteArray> fieldValues(const HeaderList &headers, QByteArrayView name) {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers)
        if (namedAs(key, name)) values << value;
    return values;
}

// Every comma-separated element of every field named `name`, blanks trimmed, empty ones left out.
QList<QByteArray> listValues(const HeaderList &headers, QByteArrayView name) {
    QList<QByteArray> values;
    for (const QByteArray &value : fieldValues(headers, name))
        for (const QByteArray &element : value.split(','))
            if (const QByteArray trimmed = element.trimmed(); !trimmed.isEmpty()) values << trimmed;
    return values;
}

// "HTTP/1.0" or "HTTP/1.1", SP, a code from 100 to 599, then SP and a reason phrase or nothing. curl writes an
// HTTP/2 answer's status as "HTTP/2 <code> "; it speaks HTTP/2 only over TLS.
bool isStatusLine(QByteArrayView line, bool overTls) {
    QByteArrayView rest;
    if (line.startsWith("HTTP/1.0 ") || line.startsWith("HTTP/1.1 "))
        rest = line.sliced(9);
    else if (overTls && line.startsWith("HTTP/2 "))
        rest = line.sliced(7);
    else
        return false;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (rest.size() < 3 || rest[0] < '1' || rest[0] > '5' || !isDigit(rest[1]) || !isDigit(rest[2])) return false;
    return rest.size() == 3 || rest[3] == ' ';
}

bool isPrintableAscii(const QByteArray &text) {
    for (char c : text)
        if (c <= ' ' || c >= 0x7F) return false;
    return true;
}

bool isFollowedRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address curl gets: no user information (it would become an Authorization header), the host in
// ACE form, path and query as the address writes them. None when it cannot be connected to.
std::optional<QByteArray> wireAddressOf(const Uri &url) {
    const QString scheme = url.scheme();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    // Qt's strict reading rejects hosts that cannot be looked up ("my host") and gives the ACE form of
    // international names.
    const QUrl parsed = QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
    const QString host = parsed.host(QUrl::FullyEncoded);
    if (!parsed.isValid() || host.isEmpty()) return std::nullopt;
    const int defaultPort = scheme == u"https" ? 443 : 80;
    const int port = parsed.port(defaultPort);
    if (port < 0 || port > 65535) return std::nullopt;
    QByteArray authority = host.contains(u':') ? '[' + host.toLatin1() + ']' : host.toLatin1();
    if (port != defaultPort) authority += ':' + QByteArray::number(port);
    QByteArray target = url.path().isEmpty() ? QByteArray("/") : url.path().toLatin1();
    if (const std::optional<QString> query = url.query()) target += '?' + query->toLatin1();
    if (!isPrintableAscii(target) || !isPrintableAscii(authority)) return std::nullopt;
    return scheme.toLatin1() + "://" + authority + target;
}

QString malformed(const QString &reason) {
    return QStringLiteral("Malformed HTTP response (%1)").arg(reason);
}

constexpr qsizetype kMaxHeadBytes = 64 * 1024;

const QString kClosedEarly = QStringLiteral("Connection closed before the end of the response");

// curl ends a head line past its own limit (100 KiB) as if memory had run out; counting the allocations of curl's
// that really failed tells the two apart.
std::atomic<quint64> g_failedAllocations{0};

void *countedFailure(void *block, bool failed) {
    if (failed) g_failedAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}
void *curlMalloc(size_t size) {
    void *block = malloc(size);
    return countedFailure(block, !block && size);
}
void *curlRealloc(void *old, size_t size) {
    void *block = realloc(old, size);
    return countedFailure(block, !block && size);
}
void *curlCalloc(size_t count, size_t size) {
    void *block = calloc(count, size);
    return countedFailure(block, !block && count && size);
}
char *curlStrdup(const char *text) {
    char *copy = strdup(text);
    return static_cast<char *>(countedFailure(copy, !copy));
}

std::mutex g_trustMutex;
QByteArray g_additionalTrust;

QByteArray additionalTrust() {
    std::lock_guard lock(g_trustMutex);
    return g_additionalTrust;
}

// Before verifying a TLS connection curl parses its whole bundle file (0.2 s under the sanitizers, inside the
// connect limit); the system's hashed certificate folder yields only the issuers a chain names.
bool hasSystemCertificateFolder() {
    static const bool present = [] {
        CURL *probe = curl_easy_init();
        char *folder = nullptr;
        if (probe) curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder);
        const bool found = folder && *folder;
        curl_easy_cleanup(probe);
        return found;
    }();
    return present;
}

class NetworkThread;

enum class Phase { Connecting, AwaitingHead, ReadingBody };

// One send() on the network thread: each hop of an automatic redirect is an easy handle of its own, every
// hop drawing on the shared connections and TLS sessions.
class Transfer {
public:
    Transfer(std::shared_ptr<TransferJob> job, CURLSH *share, ConnectionReuseGuard &guard)
        : m_job(std::move(job)), m_share(share), m_guard(guard), m_url(m_job->request.url),
          m_method(m_job->request.method), m_body(m_job->request.body) {
        const HttpRequest &request = m_job->request;
        // Without an Accept-Encoding of the caller's, gzip is offered and undone here under the cap. Not by
        // curl: its decoder (7.88) takes a gzip stream cut short for a whole one.
        m_offerGzip = !hasSendableHeader(request.headers, "Accept-Encoding");
        if (request.totalTimeout) m_totalDeadline = Clock::now() + *request.totalTimeout;
    }
    ~Transfer() { releaseHop(); }

    const std::shared_ptr<TransferJob> &job() const { return m_job; }
    CURL *easy() const { return m_easy; }

    // False with the outcome set when the hop could not be made.
    bool startHop() {
        releaseHop();
        const std::optional<QByteArray> address = wireAddressOf(m_url);
        if (!address) {
            failWith(HttpFailureKind::Other, QStringLiteral("Malformed request address"));
            return false;
        }
        m_status = 0;
        m_headers.clear();
        m_decoder.reset();
        m_headDone = false;
        m_statusSeen = false;
        m_headBytes = 0;
        m_sawAnyByte = false;
        m_nextHop.reset();
        m_phase = Phase::Connecting;
        const HttpRequest &request = m_job->request;
        m_chunkDeadline.reset();
        m_connectDeadline.reset();
        m_failedAllocationsAtStart = g_failedAllocations.load(std::memory_order_relaxed);
        m_chunks.reset();
        m_http2 = false;
        const Clock::time_point now = Clock::now();
        if (request.connectTimeout)
            m_connectDeadline = now + *request.connectTimeout;
        else if (request.headTimeout && !m_headWaitEnds)
            m_headWaitEnds = now + *request.headTimeout;
        // One wait for the head covers every hop of a redirect chain, the next hops' connects included.
        m_headDeadline = m_headWaitEnds;

        m_easy = curl_easy_init();
        if (!m_easy) {
            failWith(HttpFailureKind::Other, QStringLiteral("Could not start the request"));
            return false;
        }
        m_errorBuffer[0] = '\0';
        curl_easy_setopt(m_easy, CURLOPT_URL, address->constData());
        curl_easy_setopt(m_easy, CURLOPT_SHARE, m_share);
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L); // hops are ours: each one gets its limits afresh
        curl_easy_setopt(m_easy, CURLOPT_PATH_AS_IS, 1L);
        // A proxy's answer to CONNECT is no head of the reply.
        curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
        curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
        curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Transfer::onBodyBytes);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &Transfer::onRequestReady);
        curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
        m_guard.watch(m_easy);
        if (std::exchange(m_freshConnection, false)) curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L);
        // A chunked body comes with its framing, which is taken apart here (ChunkedBodyDecoder says why).
        curl_easy_setopt(m_easy, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
        // The limits are ours; curl's own connect default (300 s) must not cut a longer one short.
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, 24L * 3600 * 1000);
        curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        if (request.keptConnectionIdleLimit)
            curl_easy_setopt(m_easy, CURLOPT_MAXAGE_CONN, static_cast<long>(request.keptConnectionIdleLimit->count()));
        curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, 256L * 1024);
        curl_easy_setopt(m_easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        if (hasSystemCertificateFolder()) curl_easy_setopt(m_easy, CURLOPT_CAINFO, nullptr);
        if (const QByteArray trust = additionalTrust(); !trust.isEmpty()) {
            curl_blob blob{const_cast<char *>(trust.constData()), static_cast<size_t>(trust.size()), CURL_BLOB_COPY};
            curl_easy_setopt(m_easy, CURLOPT_CAINFO_BLOB, &blob);
        }

        if (m_method == "GET" && m_body.isEmpty()) {
            curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        } else if (m_method == "HEAD") {
            curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        } else {
            if (!m_body.isEmpty() || m_method == "POST" || m_method == "PUT" || m_method == "PATCH") {
                curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.size()));
                curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, m_body.constData());
            }
            if (m_method != "POST") curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, m_method.constData());
        }

        // curl's own defaults (Accept, Expect, a form Content-Type) would add lines the caller did not ask for.
        QList<QByteArray> lines;
        for (const auto &[name, value] : request.headers)
            if (isSendableHeader(name, value) && !isOwnedByTheClient(name))
                lines << (value.isEmpty() ? name + ';' : name + ": " + value);
        if (m_offerGzip) lines << "Accept-Encoding: gzip";
        if (!hasSendableHeader(request.headers, "Accept")) lines << "Accept:";
        if (!hasSendableHeader(request.headers, "Expect")) lines << "Expect:";
        if (!hasSendableHeader(request.headers, "Content-Type")) lines << "Content-Type:";
        for (const QByteArray &line : lines)
            m_headerLines = curl_slist_append(m_headerLines, line.constData());
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerLines);
        return true;
    }

    // The outcome once curl ended the hop. True when the transfer goes on with another hop.
    bool hopEnded(CURLcode code) {
        if (m_outcome) return false;
        // Nothing was sent on the refused connection, so the request goes out once more, on a new one.
        if (std::exchange(m_refusedKeptConnection, false) && code == CURLE_ABORTED_BY_CALLBACK) {
            m_freshConnection = true;
            return startHop();
        }
        if (m_nextHop) {
            followRedirect();
            return startHop();
        }
        // curl ends an HTTP/1.x reply whose head a close cut short as if the head had been whole.
        if (code == CURLE_OK && !m_headDone) {
            failWith(HttpFailureKind::Other, kClosedEarly);
            return false;
        }
        // curl also takes a chunked body whose last line a close cut short for a whole one.
        if (code == CURLE_OK && m_chunks && !m_chunks->finished()) {
            failWith(HttpFailureKind::Other, kClosedEarly);
            return false;
        }
        if (code == CURLE_OK && m_decoder) {
            try {
                m_decoder->finish();
            } catch (const HttpMalformedResponse &e) {
                failWith(HttpFailureKind::Malformed, malformed(QString::fromUtf8(e.what())));
                return false;
            }
        }
        if (code == CURLE_OK) {
            TransferOutcome outcome;
            outcome.announced = m_announced;
            outcome.response.status = m_status;
            outcome.response.headers = std::move(m_headers);
            outcome.response.body = std::move(m_received);
            outcome.response.finalUrl = m_url;
            outcome.response.bodyTruncated = m_truncated;
            m_outcome = std::move(outcome);
            return false;
        }
        mapFailure(code);
        return false;
    }

    // Fails the transfer when one of its limits has passed; otherwise the nearest one still ahead.
    std::optional<Clock::time_point> checkLimits(Clock::time_point now) {
        struct Limit {
            const std::optional<Clock::time_point> &deadline;
            HttpFailureKind kind;
            const char *detail;
        };
        const Limit limits[] = {
            {m_connectDeadline, HttpFailureKind::Socket, "Connection timed out"},
            {m_headDeadline, HttpFailureKind::Timeout, "Timed out waiting for the response head"},
            {m_chunkDeadline, HttpFailureKind::Timeout, "Timed out waiting for the response body"},
            {m_totalDeadline, HttpFailureKind::Timeout, "Request timed out"},
        };
        std::optional<Clock::time_point> nearest;
        for (const Limit &limit : limits) {
            if (!limit.deadline) continue;
            if (*limit.deadline <= now) {
                failWith(limit.kind, QString::fromLatin1(limit.detail));
                return std::nullopt;
            }
            if (!nearest || *limit.deadline < *nearest) nearest = limit.deadline;
        }
        return nearest;
    }

    bool hasOutcome() const { return m_outcome.has_value(); }
    TransferOutcome takeOutcome() { return std::move(*m_outcome); }

    void releaseHop() {
        if (!m_easy) return;
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
        curl_slist_free_all(m_headerLines);
        m_headerLines = nullptr;
    }

private:
    static size_t onHeaderLine(char *data, size_t size, size_t count, void *self) {
        return static_cast<Transfer *>(self)->headerLine(QByteArray(data, static_cast<qsizetype>(size * count)))
                   ? size * count
                   : 0;
    }
    static size_t onBodyBytes(char *data, size_t size, size_t count, void *self) {
        return static_cast<Transfer *>(self)->bodyBytes(data, static_cast<qint64>(size * count)) ? size * count : 0;
    }
    static int onRequestReady(void *self, char *primaryIp, char *localIp, int primaryPort, int localPort) {
        auto *transfer = static_cast<Transfer *>(self);
        if (transfer->m_guard.mustNotReuse(transfer->m_easy, primaryIp, localIp, primaryPort, localPort)) {
            transfer->m_refusedKeptConnection = true;
            return CURL_PREREQFUNC_ABORT;
        }
        transfer->requestReady();
        return CURL_PREREQFUNC_OK;
    }

    // The connection is up (TLS included): the connect phase ends and the wait for the head begins.
    void requestReady() {
        if (m_phase != Phase::Connecting) return;
        m_phase = Phase::AwaitingHead;
        m_connectDeadline.reset();
        const HttpRequest &request = m_job->request;
        if (request.connectTimeout && request.headTimeout && !m_headWaitEnds) {
            m_headWaitEnds = Clock::now() + *request.headTimeout;
            m_headDeadline = m_headWaitEnds;
        }
    }

    // curl reads heads HTTP does not allow (a code of 600 or one run into its reason, "HTTP/2" on an HTTP/1.1
    // connection, 100 KiB of head); such a head is no answer here.
    bool headerLine(QByteArray line) {
        m_sawAnyByte = true;
        // Trailers after a chunked body come with the body, to its decoder.
        m_headBytes += line.size();
        if (m_headBytes > kMaxHeadBytes) return refuse("response head too long");
        if (m_headDone) return true;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (!m_statusSeen) {
            if (!isStatusLine(line, m_url.scheme() == u"https")) return refuse("invalid status line");
            m_statusSeen = true;
            m_http2 = line.startsWith("HTTP/2 ");
            m_headers.clear();
            return true;
        }
        if (line.isEmpty()) {
            m_statusSeen = false;
            long code = 0;
            curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
            if (code >= 100 && code < 200) return true; // an interim answer; the real one follows
            return headComplete(static_cast<int>(code));
        }
        if (line.contains('\0')) return refuse("invalid header field");
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (m_headers.isEmpty()) return refuse("invalid header field");
            if (const QByteArray more = line.trimmed(); !more.isEmpty()) m_headers.last().second += ' ' + more;
            return true;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return refuse("invalid header field");
        if (!isHttpToken(QByteArrayView(line).first(colon))) return refuse("invalid header field name");
        m_headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        return true;
    }

    bool refuse(const char *reason) {
        failWith(HttpFailureKind::Malformed, malformed(QString::fromLatin1(reason)));
        return false;
    }

    // Framing that contradicts itself or that no reader of a body could follow; curl would take the last of
    // several lengths.
    std::optional<const char *> framingFault() const {
        if (!hasBody()) return std::nullopt;
        const QList<QByteArray> codings = transferCodings();
        if (!codings.isEmpty())
            return codings.size() == 1 && namedAs(codings.first(), "chunked")
                       ? std::nullopt
                       : std::optional<const char *>("unsupported transfer coding");
        const QList<QByteArray> lengths = listValues(m_headers, "Content-Length");
        for (const QByteArray &length : lengths)
            if (length != lengths.first() || length.size() > 18 ||
                !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return "invalid Content-Length";
        return std::nullopt;
    }

    bool hasBody() const { return m_method != "HEAD" && m_status != 204 && m_status != 304; }

    QList<QByteArray> transferCodings() const {
        QList<QByteArray> codings = listValues(m_headers, "Transfer-Encoding");
        codings.removeIf([](const QByteArray &coding) { return namedAs(coding, "identity"); });
        return codings;
    }

    // False stops the hop: a redirect to follow or a head that breaks the rules.
    bool headComplete(int status) {
        m_headDone = true;
        m_status = status;
        if (const std::optional<const char *> fault = framingFault()) return refuse(*fault);
        const QList<QByteArray> lengths = listValues(m_headers, "Content-Length");
        if (redirectTarget()) return false;
        if (m_outcome) return false;
        bool wanted = true;
        if (const auto &wantsBody = m_job->request.wantsBody) {
            try {
                wanted = wantsBody(m_status, m_headers);
            } catch (...) {
                TransferOutcome outcome;
                outcome.failed = true;
                outcome.error = std::current_exception();
                m_outcome = std::move(outcome);
                return false;
            }
        }
        if (!wanted) {
            if (m_job->wantsHead) postHead();
            TransferOutcome outcome;
            outcome.response.status = m_status;
            outcome.response.headers = m_headers;
            outcome.response.finalUrl = m_url;
            outcome.response.bodyRefused = true;
            m_outcome = std::move(outcome);
            return false;
        }

        m_phase = Phase::ReadingBody;
        m_connectDeadline.reset();
        m_headDeadline.reset();
        const HttpRequest &request = m_job->request;
        if (request.chunkTimeout) m_chunkDeadline = Clock::now() + *request.chunkTimeout;
        if (m_offerGzip) {
            const QList<QByteArray> codings = fieldValues(m_headers, "Content-Encoding");
            try {
                const auto coding = HttpContentDecoder::codingOf(codings.isEmpty() ? QByteArray() : codings.first());
                if (coding != HttpContentDecoder::Coding::Identity)
                    m_decoder = std::make_unique<HttpContentDecoder>(coding);
            } catch (const HttpMalformedResponse &e) {
                failWith(HttpFailureKind::Malformed, malformed(QString::fromUtf8(e.what())));
                return false;
            }
        }
        const bool decoded = m_decoder != nullptr;
        m_announced.reset();
        bool ok = false;
        const qint64 length = lengths.isEmpty() ? -1 : lengths.first().toLongLong(&ok);
        if (!decoded && ok && length >= 0 && m_method != "HEAD" &&
            fieldValues(m_headers, "Transfer-Encoding").isEmpty())
            m_announced = length;
        // A length past the cap is refused from the head, as the cap refuses the body once read; the length of a
        // compressed body says nothing of what it inflates to.
        if (m_announced && request.maxBodyBytes && request.capMode == CapMode::Abort && hasBody() &&
            *m_announced > *request.maxBodyBytes) {
            if (m_job->wantsHead) postHead();
            TransferOutcome outcome;
            outcome.capExceeded = true;
            outcome.refusedTotal = *m_announced;
            m_outcome = std::move(outcome);
            return false;
        }
        // One allocation up front instead of growing by doubling; the announced length is trusted only up to
        // the cap (64 MiB without one).
        const qint64 trusted = request.maxBodyBytes.value_or(qint64(64) << 20);
        if (m_announced && *m_announced > 0 && *m_announced <= trusted) reserveBody(*m_announced);
        // The framing check above leaves "chunked" as the only transfer coding. HTTP/2 has no chunks: its frames
        // carry the body. Trailers count against the head's bound.
        if (hasBody() && !m_http2 && !transferCodings().isEmpty())
            m_chunks.emplace(kMaxHeadBytes, kMaxHeadBytes - m_headBytes);
        if (m_job->wantsHead) postHead();
        return true;
    }

    // True when the head is a redirect this transfer handles: followed next, or refused.
    bool redirectTarget() {
        const HttpRequest &request = m_job->request;
        if (request.redirects != RedirectMode::Automatic || !isFollowedRedirectStatus(m_status)) return false;
        // Past the limit the last redirect is the answer.
        if (m_redirectsFollowed >= request.maxRedirects) return false;
        const QList<QByteArray> locations = fieldValues(m_headers, "Location");
        const QByteArray location = locations.isEmpty() ? QByteArray() : locations.first().trimmed();
        if (location.isEmpty()) return false;
        const std::optional<Uri> next = m_url.resolved(QString::fromUtf8(location));
        if (!next) return false;
        // Never into a local file or another scheme, whoever asks.
        if (next->scheme() != u"http" && next->scheme() != u"https") {
            failWith(HttpFailureKind::Other, QStringLiteral("Redirected to an address that is not a web address"));
            return true;
        }
        // Never less safe: a redirect from https to http is the answer, not followed.
        if (m_url.scheme() == u"https" && next->scheme() == u"http") return false;
        m_nextHop = next;
        return true;
    }

    void followRedirect() {
        ++m_redirectsFollowed;
        const bool toGet =
            m_status == 303 ? m_method != "HEAD" : (m_status == 301 || m_status == 302) && m_method == "POST";
        if (toGet) {
            m_method = "GET";
            m_body.clear();
        }
        m_url = *m_nextHop;
        m_nextHop.reset();
        m_received.clear();
    }

    bool bodyBytes(const char *data, qint64 size) {
        if (m_outcome) return false;
        const QByteArrayView bytes(data, static_cast<qsizetype>(size));
        if (!m_chunks) return bodyData(bytes);
        if (const std::optional<const char *> fault =
                m_chunks->feed(bytes, [this](QByteArrayView piece) { return bodyData(piece); }))
            failWith(HttpFailureKind::Malformed, malformed(QString::fromLatin1(*fault)));
        return !m_outcome;
    }

    // The body's own bytes, without any chunk framing.
    bool bodyData(QByteArrayView bytes) {
        const char *data = bytes.data();
        const qint64 size = bytes.size();
        const HttpRequest &request = m_job->request;
        if (request.chunkTimeout) m_chunkDeadline = Clock::now() + *request.chunkTimeout;
        if (!m_decoder) return keep(data, size);
        try {
            // The decoder hands out bounded pieces, so a cap stops a compression bomb after one of them.
            m_decoder->feed(QByteArrayView(data, size),
                            [this](QByteArray piece) { return keep(piece.constData(), piece.size()); });
        } catch (const HttpMalformedResponse &e) {
            failWith(HttpFailureKind::Malformed, malformed(QString::fromUtf8(e.what())));
        }
        return !m_outcome;
    }

    // The cap is tested before a piece is kept and counts decoded bytes.
    bool keep(const char *data, qint64 size) {
        const HttpRequest &request = m_job->request;
        const qint64 total = m_count + size;
        if (request.maxBodyBytes && total > *request.maxBodyBytes) {
            if (request.capMode == CapMode::Abort) {
                TransferOutcome outcome;
                outcome.capExceeded = true;
                outcome.refusedTotal = total;
                m_outcome = std::move(outcome);
                return false;
            }
            m_truncated = true;
            return true;
        }
        // Qt 6.4's QByteArray::append grows by allocating anew and copying, twice the body's size at the last step;
        // reserve() reallocates, which the C library does for large blocks by moving pages, not bytes.
        if (m_received.capacity() - m_received.size() < size)
            reserveBody(std::max(m_received.size() + size, 2 * m_received.capacity()));
        m_received.append(data, size);
        m_count = total;
        if (m_job->wantsProgress) postProgress();
        return true;
    }

    // A large body is written to pages never touched before, and each first touch of a small page costs a fault
    // that in some virtual machines takes most of a fast download's time; huge pages make it one fault per 2 MiB.
    // The advice covers the whole block: for a large block the C library maps exactly that, and a mapping split
    // by advice on part of it could no longer be grown by mremap. Untouched capacity stays unbacked, so the
    // resident peak stays near the body.
    void reserveBody(qsizetype capacity) {
        constexpr qsizetype kHugePagesFrom = 1 << 20;
        constexpr qsizetype kHugePage = 2 << 20;
        static const quintptr page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
        // The kernel puts a mapping of whole huge pages on a huge page boundary, so huge pages reach the body's
        // first byte; a page is left for the allocators' headers.
        if (capacity >= kHugePagesFrom)
            capacity = (capacity + qsizetype(page) + kHugePage - 1) / kHugePage * kHugePage - qsizetype(page);
        m_received.reserve(capacity);
        if (m_received.capacity() < kHugePagesFrom) return;
        void *block = m_received.data_ptr().d_ptr(); // what malloc returned
        const auto start = reinterpret_cast<quintptr>(block) & ~(page - 1);
        const quintptr end = (reinterpret_cast<quintptr>(block) + malloc_usable_size(block) + page - 1) & ~(page - 1);
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    }

    void mapFailure(CURLcode code) {
        const QString reason =
            m_errorBuffer[0] ? QString::fromUtf8(m_errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
        switch (code) {
        case CURLE_PARTIAL_FILE: failWith(HttpFailureKind::Other, kClosedEarly); return;
        case CURLE_OUT_OF_MEMORY:
            if (!m_headDone && g_failedAllocations.load(std::memory_order_relaxed) == m_failedAllocationsAtStart) {
                refuse("response head too long");
                return;
            }
            failWith(HttpFailureKind::Other, reason);
            return;
        case CURLE_GOT_NOTHING:
            failWith(HttpFailureKind::Socket, QStringLiteral("Connection closed before a response arrived"));
            return;
        case CURLE_RECV_ERROR:
            // curl reports broken chunk framing as a receive error; only its text tells them apart.
            if (reason.contains(u"chunk", Qt::CaseInsensitive)) {
                failWith(HttpFailureKind::Malformed, malformed(reason));
                return;
            }
            if (m_sawAnyByte) {
                failWith(HttpFailureKind::Other, kClosedEarly);
                return;
            }
            failWith(HttpFailureKind::Socket, reason);
            return;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_INTERFACE_FAILED: failWith(HttpFailureKind::Socket, reason); return;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED: failWith(HttpFailureKind::Tls, reason); return;
        // The address is always http or https, so an unsupported protocol is a reply that is not HTTP.
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3: failWith(HttpFailureKind::Malformed, malformed(reason)); return;
        case CURLE_OPERATION_TIMEDOUT: failWith(HttpFailureKind::Timeout, reason); return;
        default: failWith(HttpFailureKind::Other, reason); return;
        }
    }

    void failWith(HttpFailureKind kind, QString detail) {
        if (m_outcome) return;
        TransferOutcome outcome;
        outcome.failed = true;
        outcome.kind = kind;
        outcome.detail = std::move(detail);
        m_outcome = std::move(outcome);
    }

    void postHead() {
        std::lock_guard lock(m_job->mutex);
        if (!m_job->receiver) return;
        QMetaObject::invokeMethod(
            m_job->receiver,
            [receiver = m_job->receiver, status = m_status, headers = m_headers] {
                receiver->headArrived(status, headers);
            },
            Qt::QueuedConnection);
    }

    // One report waits at a time; it reads the latest count when it runs, so a fast body costs the caller's
    // thread one call per turn of its event loop, never one per piece.
    void postProgress() {
        std::lock_guard lock(m_job->mutex);
        m_job->latestReceived = m_count;
        m_job->latestAnnounced = m_announced;
        if (m_job->progressQueued || !m_job->receiver) return;
        m_job->progressQueued = true;
        QMetaObject::invokeMethod(
            m_job->receiver, [receiver = m_job->receiver] { receiver->progressArrived(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<TransferJob> m_job;
    CURLSH *m_share;
    ConnectionReuseGuard &m_guard;
    bool m_refusedKeptConnection = false;
    bool m_freshConnection = false;
    CURL *m_easy = nullptr;
    curl_slist *m_headerLines = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    Uri m_url;
    QByteArray m_method;
    QByteArray m_body;
    bool m_offerGzip = false;
    int m_redirectsFollowed = 0;
    std::optional<Uri> m_nextHop;

    Phase m_phase = Phase::Connecting;
    std::optional<Clock::time_point> m_connectDeadline;
    std::optional<Clock::time_point> m_headDeadline;
    std::optional<Clock::time_point> m_headWaitEnds; // set once, for every hop
    std::optional<Clock::time_point> m_chunkDeadline;
    std::optional<Clock::time_point> m_totalDeadline;

    int m_status = 0;
    HeaderList m_headers;
    bool m_headDone = false;
    bool m_statusSeen = false;
    qsizetype m_headBytes = 0;
    bool m_sawAnyByte = false;
    quint64 m_failedAllocationsAtStart = 0;
    bool m_http2 = false;
    std::optional<ChunkedBodyDecoder> m_chunks; // for a chunked HTTP/1 body
    std::optional<qint64> m_announced;
    std::unique_ptr<HttpContentDecoder> m_decoder;
    QByteArray m_received;
    qint64 m_count = 0;
    bool m_truncated = false;
    std::optional<TransferOutcome> m_outcome;
};

// The one curl multi handle and the thread that drives it. Connections are pooled by the multi handle;
// DNS answers and TLS sessions are kept in one share handle.
class NetworkThread {
public:
    static NetworkThread &instance() {
        static NetworkThread thread;
        return thread;
    }

    void submit(std::shared_ptr<TransferJob> job) {
        {
            std::lock_guard lock(m_mutex);
            m_toStart.push_back(std::move(job));
        }
        curl_multi_wakeup(m_multi);
    }

    void cancel(std::shared_ptr<TransferJob> job) {
        {
            std::lock_guard lock(m_mutex);
            m_toCancel.push_back(std::move(job));
        }
        curl_multi_wakeup(m_multi);
    }

private:
    NetworkThread() {
        // This thread makes the process's first use of curl.
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, curlMalloc, free, curlRealloc, curlStrdup, curlCalloc);
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        m_thread = std::thread([this] { run(); });
    }

    ~NetworkThread() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        for (auto &[job, transfer] : m_transfers)
            if (transfer->easy()) curl_multi_remove_handle(m_multi, transfer->easy());
        m_transfers.clear();
        curl_multi_cleanup(m_multi);
        curl_share_cleanup(m_share);
        curl_global_cleanup();
    }

    void run() {
        for (;;) {
            std::vector<std::shared_ptr<TransferJob>> toStart;
            std::vector<std::shared_ptr<TransferJob>> toCancel;
            {
                std::lock_guard lock(m_mutex);
                if (m_quit) return;
                toStart.swap(m_toStart);
                toCancel.swap(m_toCancel);
            }
            for (auto &job : toStart)
                begin(std::move(job));
            for (const auto &job : toCancel)
                drop(job.get());

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer *transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                const CURLcode code = message->data.result;
                m_guard.transferEnded(message->easy_handle);
                curl_multi_remove_handle(m_multi, message->easy_handle);
                if (transfer->hopEnded(code))
                    curl_multi_add_handle(m_multi, transfer->easy());
                else
                    end(transfer);
            }

            // Limits fire no earlier than stated: the wait below is rounded up, never down.
            const Clock::time_point now = Clock::now();
            std::optional<Clock::time_point> nearest;
            std::vector<Transfer *> expired;
            for (auto &[job, transfer] : m_transfers) {
                const std::optional<Clock::time_point> next = transfer->checkLimits(now);
                if (transfer->hasOutcome())
                    expired.push_back(transfer.get());
                else if (next && (!nearest || *next < *nearest))
                    nearest = next;
            }
            for (Transfer *transfer : expired)
                end(transfer);

            long curlWait = -1;
            curl_multi_timeout(m_multi, &curlWait);
            long wait = curlWait < 0 ? 1000 : std::min(curlWait, 1000L);
            if (nearest) {
                const auto untilLimit = std::chrono::ceil<std::chrono::milliseconds>(*nearest - Clock::now()).count();
                wait = std::clamp<long>(untilLimit, 0, wait);
            }
            if (wait > 0) curl_multi_poll(m_multi, nullptr, 0, static_cast<int>(wait), nullptr);
        }
    }

    void begin(std::shared_ptr<TransferJob> job) {
        TransferJob *key = job.get();
        auto transfer = std::make_unique<Transfer>(std::move(job), m_share, m_guard);
        Transfer *raw = transfer.get();
        m_transfers.emplace(key, std::move(transfer));
        if (raw->startHop())
            curl_multi_add_handle(m_multi, raw->easy());
        else
            end(raw);
    }

    // Reports the outcome to the caller's side, if it is still there, and forgets the transfer.
    void end(Transfer *transfer) {
        if (transfer->easy()) curl_multi_remove_handle(m_multi, transfer->easy());
        const std::shared_ptr<TransferJob> job = transfer->job();
        if (transfer->hasOutcome()) {
            std::lock_guard lock(job->mutex);
            if (job->receiver)
                QMetaObject::invokeMethod(
                    job->receiver,
                    [receiver = job->receiver, outcome = transfer->takeOutcome()]() mutable {
                        receiver->transferEnded(std::move(outcome));
                    },
                    Qt::QueuedConnection);
        }
        m_transfers.erase(job.get());
    }

    void drop(TransferJob *job) {
        const auto found = m_transfers.find(job);
        if (found == m_transfers.end()) return;
        if (found->second->easy()) curl_multi_remove_handle(m_multi, found->second->easy());
        m_transfers.erase(found);
    }

    std::mutex m_mutex;
    std::vector<std::shared_ptr<TransferJob>> m_toStart;
    std::vector<std::shared_ptr<TransferJob>> m_toCancel;
    bool m_quit = false;
    CURLM *m_multi = nullptr;
    CURLSH *m_share = nullptr;
    ConnectionReuseGuard m_guard;                                             // network thread only
    std::unordered_map<TransferJob *, std::unique_ptr<Transfer>> m_transfers; // network thread only
    std::thread m_thread;
};

} // namespace

void setAdditionalTrust(QByteArray pem) {
    std::lock_guard lock(g_trustMutex);
    g_additionalTrust = std::move(pem);
}

PendingSend::PendingSend(HttpRequest request) : m_request(std::move(request)) {}

PendingSend::~PendingSend() {
    if (!m_job) return;
    {
        std::lock_guard lock(m_job->mutex);
        m_job->receiver = nullptr;
    }
    if (!m_done) NetworkThread::instance().cancel(m_job);
}

void PendingSend::start() {
    m_job = std::make_shared<TransferJob>();
    m_job->request = m_request;
    m_job->request.onHead = nullptr;
    m_job->request.onProgress = nullptr;
    m_job->wantsHead = static_cast<bool>(m_request.onHead);
    m_job->wantsProgress = static_cast<bool>(m_request.onProgress);
    m_job->receiver = this;
    NetworkThread::instance().submit(m_job);
}

void PendingSend::stop(Stop reason) {
    if (m_done) return;
    m_stop = reason;
    if (m_job) NetworkThread::instance().cancel(m_job);
    finish();
}

void PendingSend::headArrived(int status, const HeaderList &headers) {
    if (m_done || !m_request.onHead) return;
    try {
        m_request.onHead(status, headers);
    } catch (...) {
        m_callbackError = std::current_exception();
        stop(Stop::Callback);
    }
}

void PendingSend::progressArrived() {
    qint64 received = 0;
    std::optional<qint64> announced;
    {
        std::lock_guard lock(m_job->mutex);
        m_job->progressQueued = false;
        received = m_job->latestReceived;
        announced = m_job->latestAnnounced;
    }
    reportProgress(received, announced);
}

void PendingSend::reportProgress(qint64 received, std::optional<qint64> announced) {
    if (m_done || !m_request.onProgress || received <= m_reported) return;
    m_reported = received;
    try {
        m_request.onProgress(received, announced);
    } catch (...) {
        m_callbackError = std::current_exception();
        stop(Stop::Callback);
    }
}

void PendingSend::transferEnded(TransferOutcome outcome) {
    if (m_done) return;
    // The last count is reported before the answer, as it would have been had every piece been reported.
    if (!outcome.failed && !outcome.capExceeded) {
        reportProgress(outcome.response.body.size(), outcome.announced);
        if (m_done) return;
    }
    m_outcome = std::move(outcome);
    m_job.reset();
    finish();
}

void PendingSend::finish() {
    m_done = true;
    if (!m_waiter) return;
    // Queued on the thread's event dispatcher, not on this object, which the resumed frame destroys.
    QMetaObject::invokeMethod(
        QAbstractEventDispatcher::instance(),
        [self = QPointer<PendingSend>(this)] {
            if (!self) return;
            std::coroutine_handle<> waiter = std::exchange(self->m_waiter, {});
            if (waiter) waiter.resume();
        },
        Qt::QueuedConnection);
}

} // namespace nimbral::net::detail
