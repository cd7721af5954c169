/*
 * Loads a guide from an http(s) address or a local file and returns the parsed feed. Both routes
 * test the size before and after the bytes arrive, note the fetch time, and pass the bytes to one
 * static function on a worker, which inflates gzip under a separate limit and parses. The token is
 * tested again after the waits, so a canceled load ends before its result is logged or returned.
 * The HTTP route collects its failures and turns them into user-facing messages in one place,
 * after closing the client.
 */
#include "infrastructure/epg/xmltv_loader.h"

#include "core/async/worker.h"
#include "core/io/file_system_exception.h"
#include "core/io/gzip.h"
#include "core/logging/intake_cuts_log.h"
#include "core/logging/safe_logger.h"
#include "core/net/http_client.h"
#include "core/security/url_sanitizer.h"
#include "core/text/bidi_isolate.h"
#include "core/text/number_text.h"
#include "core/text/text.h"
#include "infrastructure/epg/xmltv_parse_exception.h"
#include "infrastructure/epg/xmltv_parser.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <utility>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;

constexpr QStringView kXmltvLoaderLogTag = u"XmltvLoader";
constexpr qint64 kBytesPerMiB = 1'048'576;

// Limits are written as whole MiB.
QString wholeMegabytes(qint64 bytes) {
    // Integer division drops the remainder: 1'572'864 bytes give "1", and a limit under one MiB
    // gives "0".
    return QString::number(bytes / kBytesPerMiB);
}

QString feedCounts(const XmltvParsedFeed &feed) {
    return QString::number(static_cast<qint64>(feed.channels->size())) + u" channels, "_s +
           QString::number(feed.programCount) + u" programs"_s;
}

// Goes by the two leading magic bytes, not by file name or headers. The casts matter where char is
// signed: 0x8B would otherwise compare as a negative number.
bool isGzip(const QByteArray &bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// The first matching header decides, in any letter case. Without one the size is unknown and the
// callers skip their early size test; the cap on the received body still holds.
std::optional<qint64> announcedLength(const net::HeaderList &headers) {
    for (const auto &[name, value] : headers)
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            return text::parseDecimalInteger(QString::fromLatin1(value));
    return std::nullopt;
}

// The user-facing failures, one place for their texts.
namespace failure {

XmltvLoadException emptySource() {
    return {u"Empty XMLTV Source"_s, u"Please enter a valid XMLTV URL or file path."_s};
}

XmltvLoadException httpStatus(const QString &label, int status) {
    const QString code = QString::number(status);
    return {u"XMLTV HTTP "_s + code + u" Error"_s, u"Server "_s + label + u" returned HTTP "_s + code + u"."_s};
}

// For a size the server announced, before the body is read; downloadLimitExceeded covers a body
// that passes the limit while arriving.
XmltvLoadException feedTooLarge(qint64 announced, qint64 limit) {
    return {u"XMLTV Feed Too Large"_s, u"Remote XMLTV feed is "_s + text::megabytesText(announced) +
                                           u" MB, which exceeds the "_s + wholeMegabytes(limit) +
                                           u" MB download limit."_s};
}

XmltvLoadException downloadLimitExceeded(qint64 limit) {
    return {u"XMLTV Download Limit Exceeded"_s,
            u"XMLTV download exceeded the "_s + wholeMegabytes(limit) + u" MB safety limit and was aborted."_s};
}

XmltvLoadException emptyResponse(const QString &label) {
    return {u"Empty XMLTV Response"_s, u"Server "_s + label + u" returned an empty XMLTV response (0 bytes)."_s};
}

XmltvLoadException timedOut(const QString &label) {
    return {u"XMLTV Connection Timed Out"_s, u"Timed out while downloading XMLTV guide from "_s + label + u"."_s};
}

XmltvLoadException networkError(const QString &label, const QString &reason) {
    return {u"XMLTV Network Error"_s, u"Could not connect to "_s + label + u" ("_s + reason + u")."_s};
}

XmltvLoadException tlsError(const QString &label, const QString &reason) {
    return {u"XMLTV SSL/TLS Error"_s, u"TLS/SSL handshake failed for "_s + label + u" ("_s + reason + u")."_s};
}

XmltvLoadException unableToLoad(const QString &label, const QString &reason) {
    return {u"Unable to Load XMLTV Guide"_s, u"Failed to load XMLTV guide from "_s + label + u": "_s + reason};
}

// The bidi isolation keeps a right-to-left file name from reordering the sentence around it.
XmltvLoadException fileNotFound(const QString &label) {
    return {u"XMLTV File Not Found"_s, u"The XMLTV file \""_s + text::isolateBidi(label) + u"\" does not exist."_s};
}

XmltvLoadException emptyFile(const QString &label) {
    return {u"Empty XMLTV File"_s, u"The XMLTV file \""_s + text::isolateBidi(label) + u"\" is empty (0 bytes)."_s};
}

XmltvLoadException fileTooLarge(qint64 size, qint64 limit) {
    return {u"XMLTV File Too Large"_s, u"The XMLTV file is "_s + text::megabytesText(size) +
                                           u" MB, which exceeds the "_s + wholeMegabytes(limit) +
                                           u" MB safety limit."_s};
}

XmltvLoadException corruptedGzip() {
    return {u"Corrupted Gzip XMLTV Archive"_s,
            u"Failed to decompress gzipped XMLTV feed. The archive may be corrupted or truncated."_s};
}

XmltvLoadException decompressionLimitExceeded(qint64 limit) {
    return {u"XMLTV Decompression Limit Exceeded"_s,
            u"Decompressed XMLTV feed exceeded the "_s + wholeMegabytes(limit) + u" MB safety limit."_s};
}

// For a feed that was not compressed; a gzipped one gets decompressionLimitExceeded for the same
// limit.
XmltvLoadException feedLimitExceeded(qint64 limit) {
    return {u"XMLTV Feed Limit Exceeded"_s,
            u"XMLTV feed exceeded the "_s + wholeMegabytes(limit) + u" MB safety limit."_s};
}

} // namespace failure

// Reads at most limit + 1 bytes, so a file that grew after the size check cannot exhaust memory.
QByteArray readGuideFile(const QString &path, const QString &label, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw io::FileSystemException(u"Cannot open the XMLTV file: "_s + file.errorString(), label);
    // The extra byte tells a file at the limit from a longer one: with a limit of 100, a 150-byte
    // file yields 101 bytes, which the caller refuses.
    QByteArray bytes = file.read(limit + 1);
    // read() returns a plain byte array even when it fails, so without this test a read error
    // would look like an empty or short file.
    if (file.error() != QFileDevice::NoError)
        throw io::FileSystemException(u"Cannot read the XMLTV file: "_s + file.errorString(), label);
    return bytes;
}

} // namespace

XmltvLoader::XmltvLoader(SafeLogger &logger, XmltvLoaderSettings settings)
    : m_logger(logger), m_settings(std::move(settings)) {}

// The clock in the settings wins when there is one, which makes the fetch time controllable;
// otherwise system time, in UTC both ways.
Instant XmltvLoader::_now() const {
    return m_settings.clock ? m_settings.clock->now().toUtc() : SystemClock().now().toUtc();
}

QCoro::Task<XmltvParsedFeed> XmltvLoader::loadFromUrlOrPath(QString source,
                                                            std::shared_ptr<OperationToken> token) const {
    // From here on the token is not null, so the code below uses it without a test.
    if (!token) token = std::make_shared<OperationToken>(0);
    const QString trimmed = text::trim(source);
    if (trimmed.isEmpty()) throw failure::emptySource();
    const std::optional<Uri> address = Uri::parse(trimmed);
    const QString scheme = address ? address->scheme() : QString();
    if (scheme == u"http" || scheme == u"https") {
        QCoro::Task<XmltvParsedFeed> loading = _loadFromHttpUri(*address, trimmed, token);
        co_return co_await loading;
    }
    // Whatever is not http, https or file counts as a path. "C:/guide.xml" lands here whether or
    // not it parses as an address, since a scheme "c" matches no test.
    QString path = trimmed;
    if (scheme == u"file") path = address->toLocalPath().value_or(trimmed);
    QCoro::Task<XmltvParsedFeed> loading = _loadFromLocalFile(std::move(path), token);
    co_return co_await loading;
}

// The parameters are values because the coroutine frame must own them across suspensions, when the
// caller's arguments may be gone.
QCoro::Task<XmltvParsedFeed> XmltvLoader::_loadFromHttpUri(Uri address, QString addressText,
                                                           std::shared_ptr<OperationToken> token) const {
    // Messages and log lines below use this label in place of the address as entered.
    const QString label = UrlSanitizer::sanitize(addressText);
    m_logger.info(kXmltvLoaderLogTag.toString(), u"Downloading XMLTV guide from "_s + label);

    const std::unique_ptr<net::HttpClient> client = std::make_unique<net::HttpClient>();
    // The token can outlive this client, so the callback holds a QPointer, which turns null once
    // the client is destroyed.
    token->onCancel([weak = QPointer<net::HttpClient>(client.get())] {
        if (weak) weak->close();
    });
    // Keeps a failure until the client is closed; the translation then follows in one place.
    std::exception_ptr failed;
    try {
        token->throwIfCanceled();
        net::HttpRequest request;
        request.url = address;
        // Our own accept-encoding switches the client's transparent decompression off: gzip is inflated
        // below, under the decompressed-size limit.
        request.headers = {
            {"user-agent", "ZozozavEROD/1.0 (Windows; XMLTV/1.0)"},
            {"accept", "application/xml, text/xml, application/octet-stream, */*"},
            {"accept-encoding", "gzip, identity"},
        };
        // Connecting and waiting for the response head each get the connect timeout; the receive
        // timeout applies to body chunks.
        request.connectTimeout = m_settings.connectTimeout;
        request.headTimeout = m_settings.connectTimeout;
        request.chunkTimeout = m_settings.receiveTimeout;
        request.keptConnectionIdleLimit = m_settings.keptConnectionIdleLimit;
        request.redirects = net::RedirectMode::Automatic;
        request.maxRedirects = 5;
        // Needed besides the announced length, which may be absent or wrong. A body over this cap
        // is reported as downloadLimitExceeded below.
        request.maxBodyBytes = m_settings.maxDownloadBytes;
        request.capMode = net::CapMode::Abort;
        const qint64 maxDownloadBytes = m_settings.maxDownloadBytes;
        // The captured references point into this coroutine's frame, which stays alive while the
        // send is awaited. An announced length equal to the limit passes; one byte more is
        // refused.
        request.onHead = [&token, &label, maxDownloadBytes](int status, const net::HeaderList &headers) {
            token->throwIfCanceled();
            if (status < 200 || status > 299) throw failure::httpStatus(label, status);
            const std::optional<qint64> announced = announcedLength(headers);
            if (announced && *announced > maxDownloadBytes) throw failure::feedTooLarge(*announced, maxDownloadBytes);
        };
        // The same refusals, judged on the network thread so no byte of a refused body is read; onHead raises them.
        request.wantsBody = [maxDownloadBytes](int status, const net::HeaderList &headers) {
            // Captures just a number by value, so the network thread shares neither the token nor
            // the label with this coroutine.
            const std::optional<qint64> announced = announcedLength(headers);
            return status >= 200 && status <= 299 && !(announced && *announced > maxDownloadBytes);
        };
        request.onProgress = [&token](qint64, std::optional<qint64>) { token->throwIfCanceled(); };

        QCoro::Task<net::HttpResponse> sending = client->send(std::move(request), token);
        net::HttpResponse response = co_await sending;
        token->throwIfCanceled();
        if (response.status < 200 || response.status > 299) throw failure::httpStatus(label, response.status);
        if (response.body.isEmpty()) throw failure::emptyResponse(label);
        // Taken after the download and before parsing, so parse time does not shift it.
        const Instant fetchedAt = _now();

        // mutable lets the bytes be moved out again; a const capture would copy the whole guide.
        auto parse = [bytes = std::move(response.body), fetchedAt, limit = m_settings.maxDecompressedBytes]() mutable {
            return _decompressAndParseXmltvBytesSync(std::move(bytes), fetchedAt, limit);
        };
        QCoro::Task<XmltvParsedFeed> parsing = async::onWorker(std::move(parse));
        XmltvParsedFeed feed = co_await parsing;
        // A cancel during parsing drops the finished feed here.
        token->throwIfCanceled();
        logIntakeCuts(m_logger, kXmltvLoaderLogTag.toString(), u"XMLTV guide ("_s + label + u')', feed.cuts);
        m_logger.info(kXmltvLoaderLogTag.toString(), u"Parsed XMLTV guide ("_s + label + u"): "_s + feedCounts(feed));
        client->close();
        co_return feed;
    } catch (...) {
        failed = std::current_exception();
    }
    // Reached on failure alone, since success has closed the client and returned above.
    client->close();
    // The specific handlers must precede std::exception, which would otherwise catch
    // XmltvLoadException too and wrap its message a second time.
    try {
        std::rethrow_exception(failed);
    } catch (const OperationCanceledException &) {
        throw;
    } catch (const XmltvLoadException &) {
        throw;
    } catch (const XmltvParseException &e) {
        throw XmltvLoadException(e.title(), e.message());
    } catch (const net::HttpBodyTooLargeException &) {
        throw failure::downloadLimitExceeded(m_settings.maxDownloadBytes);
    } catch (const net::HttpTransportException &e) {
        switch (e.kind()) {
        case net::HttpFailureKind::Timeout: throw failure::timedOut(label);
        case net::HttpFailureKind::Socket: throw failure::networkError(label, SafeLogger::sanitizeText(e.detail()));
        case net::HttpFailureKind::Tls: throw failure::tlsError(label, SafeLogger::sanitizeText(e.detail()));
        // These kinds have no text of their own and go on to the cancel test and the general
        // message.
        case net::HttpFailureKind::Other:
        case net::HttpFailureKind::Malformed:
        case net::HttpFailureKind::Canceled: break;
        }
        // Canceling closes the client, which can surface as a transport failure; the token
        // decides, so the user's own cancel is not shown as an error.
        if (token->isCanceled()) throw OperationCanceledException();
        throw failure::unableToLoad(label, SafeLogger::sanitizeText(e.detail()));
    } catch (const std::exception &e) {
        if (token->isCanceled()) throw OperationCanceledException();
        throw failure::unableToLoad(label, SafeLogger::sanitizeText(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<XmltvParsedFeed> XmltvLoader::_loadFromLocalFile(QString path,
                                                             std::shared_ptr<OperationToken> token) const {
    const QString label = _sanitizeLocalPathLabel(path);
    m_logger.info(kXmltvLoaderLogTag.toString(), u"Loading local XMLTV guide ("_s + label + u")"_s);
    const QFileInfo info(path);
    // Also false for a directory, which therefore gets the same message as a missing file.
    if (!info.isFile()) throw failure::fileNotFound(label);
    if (info.size() == 0) throw failure::emptyFile(label);
    if (info.size() > m_settings.maxDownloadBytes)
        throw failure::fileTooLarge(info.size(), m_settings.maxDownloadBytes);

    token->throwIfCanceled();
    QByteArray bytes = readGuideFile(path, label, m_settings.maxDownloadBytes);
    // The file may have changed since the QFileInfo tests, so size and emptiness are judged again
    // on the bytes read.
    if (bytes.size() > m_settings.maxDownloadBytes)
        throw failure::fileTooLarge(bytes.size(), m_settings.maxDownloadBytes);
    if (bytes.isEmpty()) throw failure::emptyFile(label);
    token->throwIfCanceled();
    const Instant fetchedAt = _now();

    auto parse = [bytes = std::move(bytes), fetchedAt, limit = m_settings.maxDecompressedBytes]() mutable {
        return _decompressAndParseXmltvBytesSync(std::move(bytes), fetchedAt, limit);
    };
    QCoro::Task<XmltvParsedFeed> parsing = async::onWorker(std::move(parse));
    XmltvParsedFeed feed = co_await parsing;
    token->throwIfCanceled();
    logIntakeCuts(m_logger, kXmltvLoaderLogTag.toString(), u"XMLTV guide ("_s + label + u')', feed.cuts);
    m_logger.info(kXmltvLoaderLogTag.toString(), u"Parsed local XMLTV guide ("_s + label + u"): "_s + feedCounts(feed));
    co_return feed;
}

// Keeps the last path component, so folders stay out of logs and messages: "C:\tv\guide.xml" gives
// "guide.xml" and "/tv/" gives "local-xmltv". Without a slash lastIndexOf gives -1, and mid(0)
// keeps the whole text.
QString XmltvLoader::_sanitizeLocalPathLabel(QStringView path) {
    QString normalized = path.toString();
    normalized.replace(u'\\', u'/');
    const QString last = normalized.mid(normalized.lastIndexOf(u'/') + 1);
    return last.isEmpty() ? u"local-xmltv"_s : last;
}

// Runs on the worker and is static, so it touches neither the logger nor the settings. What it
// throws reaches the coroutine awaiting the worker.
XmltvParsedFeed XmltvLoader::_decompressAndParseXmltvBytesSync(QByteArray bytes, Instant fetchedAtUtc,
                                                               qint64 maxDecompressedBytes) {
    if (isGzip(bytes)) {
        QByteArray inflated;
        try {
            inflated = io::gzipDecompressWithLimit(bytes, maxDecompressedBytes);
        } catch (const io::GzipSizeLimitExceeded &) {
            throw failure::decompressionLimitExceeded(maxDecompressedBytes);
        } catch (...) {
            // Every inflate failure other than the size limit counts as a damaged archive, so the
            // limit handler has to come first.
            throw failure::corruptedGzip();
        }
        bytes = std::move(inflated); // the compressed copy is not needed any more
    } else if (bytes.size() > maxDecompressedBytes) {
        // Plain feeds obey the same limit, so compression makes no difference to the size the
        // parser may receive.
        throw failure::feedLimitExceeded(maxDecompressedBytes);
    }
    // Equal to parsing text::decodeUtf8Lenient(bytes), without holding the guide as UTF-16.
    return XmltvParser::parseUtf8Sync(bytes, fetchedAtUtc);
}

} // namespace nimbral
