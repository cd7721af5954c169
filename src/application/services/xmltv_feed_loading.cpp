/*
 * Hands the loading of a guide to the XmltvLoader that the adapter owns, returning the loader's
 * own task.
 */
#include "application/services/xmltv_feed_loading.h"

#include "infrastructure/epg/xmltv_loader.h"

namespace nimbral {

XmltvLoaderAdapter::XmltvLoaderAdapter(SafeLogger &logger) : m_loader(std::make_unique<XmltvLoader>(logger)) {}

// Defaulted here because unique_ptr needs the complete XmltvLoader to delete it.
XmltvLoaderAdapter::~XmltvLoaderAdapter() = default;

QCoro::Task<XmltvParsedFeed> XmltvLoaderAdapter::loadFromUrlOrPath(QString source,
                                                                   std::shared_ptr<OperationToken> token) {
    return m_loader->loadFromUrlOrPath(std::move(source), std::move(token));
}

} // namespace nimbral
