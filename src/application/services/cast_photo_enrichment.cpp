/*
 * Forwards cast photo requests to an enricher that the adapter owns, so callers depend on the
 * interface alone.
 */
#include "application/services/cast_photo_enrichment.h"

#include "infrastructure/metadata/imdb_cast_photo_enricher.h"

namespace nimbral {

ImdbCastPhotoEnricherAdapter::ImdbCastPhotoEnricherAdapter(SafeLogger &logger)
    : m_enricher(std::make_unique<ImdbCastPhotoEnricher>(logger)) {}

// Defined here because destroying the unique_ptr needs the complete enricher type, which the
// header only forward-declares.
ImdbCastPhotoEnricherAdapter::~ImdbCastPhotoEnricherAdapter() = default;

QCoro::Task<> ImdbCastPhotoEnricherAdapter::enrichDisplayedCast(CastMemberList members,
                                                                std::function<void()> onPhotoFound,
                                                                std::shared_ptr<OperationToken> token) {
    // Hands back the enricher's own task; this method is no coroutine and adds no suspension.
    return m_enricher->enrichDisplayedCast(std::move(members), std::move(onPhotoFound), std::move(token));
}

std::optional<QString> ImdbCastPhotoEnricherAdapter::getCachedPhotoUrl(const QString &name) {
    return m_enricher->getCachedPhotoUrl(name);
}

} // namespace nimbral
