#pragma once

#include "core/async/operation_token.h"
#include "domain/models/cast_member.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class ImdbCastPhotoEnricher;
class SafeLogger;

// Portrait photos for cast members that came without one. Never fails for network problems;
// `onPhotoFound` runs whenever a photo becomes known, never after the token is cancelled.
class CastPhotoEnrichment {
public:
    virtual ~CastPhotoEnrichment() = default;
    virtual QCoro::Task<> enrichDisplayedCast(CastMemberList members, std::function<void()> onPhotoFound,
                                              std::shared_ptr<OperationToken> token) = 0;
    virtual std::optional<QString> getCachedPhotoUrl(const QString &name) = 0;
};

// The landed lookup service with its own limits; the logger must outlive the adapter.
class ImdbCastPhotoEnricherAdapter final : public CastPhotoEnrichment {
public:
    explicit ImdbCastPhotoEnricherAdapter(SafeLogger &logger);
    ~ImdbCastPhotoEnricherAdapter() override;
    QCoro::Task<> enrichDisplayedCast(CastMemberList members, std::function<void()> onPhotoFound,
                                      std::shared_ptr<OperationToken> token) override;
    std::optional<QString> getCachedPhotoUrl(const QString &name) override;

private:
    std::unique_ptr<ImdbCastPhotoEnricher> m_enricher;
};

} // namespace nimbral
