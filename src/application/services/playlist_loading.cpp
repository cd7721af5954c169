/*
 * Passes playlist loads from an address or a file on to a loader that the adapter only references.
 */
#include "application/services/playlist_loading.h"

#include "infrastructure/playlist/playlist_loader.h"

namespace nimbral {

QCoro::Task<PlaylistDocumentPtr> PlaylistLoaderAdapter::loadFromUrl(QString input, std::optional<QString> title,
                                                                    ImportProgress onProgress,
                                                                    std::shared_ptr<OperationToken> token) {
    // The loader's task is returned without being awaited here, so its result and exceptions reach
    // the caller unchanged. Arguments are moved because the adapter has no further use for them.
    return m_loader.loadFromUrl(std::move(input), std::move(title), std::move(onProgress), std::move(token));
}

QCoro::Task<PlaylistDocumentPtr> PlaylistLoaderAdapter::loadFromFile(QString path, std::optional<QString> title,
                                                                     ImportProgress onProgress,
                                                                     std::shared_ptr<OperationToken> token) {
    return m_loader.loadFromFile(std::move(path), std::move(title), std::move(onProgress), std::move(token));
}

} // namespace nimbral
