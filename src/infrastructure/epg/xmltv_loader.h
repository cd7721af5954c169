#pragma once

#include "core/async/operation_token.h"
#include "core/time/clock.h"
#include "core/time/instant.h"
#include "core/uri/uri.h"
#include "infrastructure/epg/xmltv_load_exception.h"
#include "infrastructure/epg/xmltv_parsed_feed.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <chrono>
#include <memory>

namespace nimbral {

class SafeLogger;

// Limits of one load. The defaults are the product's; tests shorten them.
struct XmltvLoaderSettings {
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(12); // opening and the response head
    std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30); // each next body chunk
    qint64 maxDownloadBytes = 52'428'800;                                // announced length, download, file
    qint64 maxDecompressedBytes = 157'286'400;                           // inflated gzip feed, plain feed
    std::shared_ptr<const Clock> clock{};                                // fetch times; the system clock when null

    // The longest a kept connection may have been idle to carry a request.
    std::chrono::seconds keptConnectionIdleLimit = std::chrono::seconds(10);
};

// Fetches an XMLTV guide from a web address, a file address or a local path, inflates it when it is gzip
// and parses it on a background worker. Holds no state between calls; each web load makes and closes its
// own HTTP client. UI thread only.
class XmltvLoader {
public:
    // The logger must outlive the loader.
    explicit XmltvLoader(SafeLogger &logger, XmltvLoaderSettings settings = {});

    // Raises XmltvLoadException, XmltvParseException (local files only), OperationCanceledException and,
    // for local files, io::FileSystemException.
    QCoro::Task<XmltvParsedFeed> loadFromUrlOrPath(QString source, std::shared_ptr<OperationToken> token) const;

    // The last piece of a path ("\" and "/" both separate), or "local-xmltv"; the only text that stands for
    // a local path in messages and logs.
    static QString _sanitizeLocalPathLabel(QStringView path);
    // Pure; runs on a worker. gzip (by its first two bytes) is inflated in 65,536-byte input slices, every
    // member in turn, up to `maxDecompressedBytes`; a plain feed may not be larger than that either.
    static XmltvParsedFeed _decompressAndParseXmltvBytesSync(QByteArray bytes, Instant fetchedAtUtc,
                                                             qint64 maxDecompressedBytes);

private:
    QCoro::Task<XmltvParsedFeed> _loadFromHttpUri(Uri address, QString addressText,
                                                  std::shared_ptr<OperationToken> token) const;
    QCoro::Task<XmltvParsedFeed> _loadFromLocalFile(QString path, std::shared_ptr<OperationToken> token) const;
    Instant _now() const;

    SafeLogger &m_logger;
    XmltvLoaderSettings m_settings;
};

} // namespace nimbral
