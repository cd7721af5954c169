#pragma once

#include "application/services/import_progress.h"
#include "core/async/operation_token.h"
#include "domain/models/playlist_document.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace nimbral {

class PlaylistLoader;

// M3U playlists from an address or a file, as the controller loads them. Failures arrive as
// PlaylistLoadException; a cancelled token ends a load with OperationCanceledException.
class PlaylistLoading {
public:
    virtual ~PlaylistLoading() = default;
    virtual QCoro::Task<PlaylistDocumentPtr> loadFromUrl(QString input, std::optional<QString> title,
                                                         ImportProgress onProgress,
                                                         std::shared_ptr<OperationToken> token) = 0;
    virtual QCoro::Task<PlaylistDocumentPtr> loadFromFile(QString path, std::optional<QString> title,
                                                          ImportProgress onProgress,
                                                          std::shared_ptr<OperationToken> token) = 0;
};

// The start-up's loader; it must outlive the adapter.
class PlaylistLoaderAdapter final : public PlaylistLoading {
public:
    explicit PlaylistLoaderAdapter(const PlaylistLoader &loader) : m_loader(loader) {}
    QCoro::Task<PlaylistDocumentPtr> loadFromUrl(QString input, std::optional<QString> title, ImportProgress onProgress,
                                                 std::shared_ptr<OperationToken> token) override;
    QCoro::Task<PlaylistDocumentPtr> loadFromFile(QString path, std::optional<QString> title, ImportProgress onProgress,
                                                  std::shared_ptr<OperationToken> token) override;

private:
    const PlaylistLoader &m_loader;
};

} // namespace nimbral
