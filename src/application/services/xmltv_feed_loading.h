#pragma once

#include "core/async/operation_token.h"
#include "infrastructure/epg/xmltv_parsed_feed.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace nimbral {

class SafeLogger;
class XmltvLoader;

// A whole XMLTV guide from an address or a local path. Failures are XmltvLoadException,
// XmltvParseException, file failures, or OperationCanceledException for a cancelled token.
class XmltvFeedLoading {
public:
    virtual ~XmltvFeedLoading() = default;
    virtual QCoro::Task<XmltvParsedFeed> loadFromUrlOrPath(QString source, std::shared_ptr<OperationToken> token) = 0;
};

// The landed loader with its product limits (12 s to connect, 30 s per chunk, 50 MiB downloaded,
// 150 MiB inflated); the logger must outlive the adapter.
class XmltvLoaderAdapter final : public XmltvFeedLoading {
public:
    explicit XmltvLoaderAdapter(SafeLogger &logger);
    ~XmltvLoaderAdapter() override;
    QCoro::Task<XmltvParsedFeed> loadFromUrlOrPath(QString source, std::shared_ptr<OperationToken> token) override;

private:
    std::unique_ptr<XmltvLoader> m_loader;
};

} // namespace nimbral
