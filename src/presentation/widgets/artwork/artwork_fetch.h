#pragma once

#include "core/async/operation_token.h"
#include "presentation/widgets/artwork/artwork_cache.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <memory>

namespace nimbral {

// The artwork from the cache, else fetched over HTTP(S), decoded on a worker and kept in the cache. Any
// failure gives a null image and leaves no trace but the cache's note of it, which answers the next ask for
// the address without a request: artwork views fall back to their placeholders without a word. Throws
// OperationCanceledException once the token is cancelled; a cancelled fetch is no failure. UI thread.
QCoro::Task<QImage> fetchArtwork(std::shared_ptr<ArtworkCache> cache, QString address, int decodeWidth,
                                 std::shared_ptr<OperationToken> token);

} // namespace nimbral
