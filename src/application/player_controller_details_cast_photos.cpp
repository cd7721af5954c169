/*
 * Looks up photos for the cast of the details page on show, while the preference for it is on. One
 * tracker covers both pages, so starting a lookup replaces the one before. Each photo found only
 * announces a change; the view then reads the address through `resolveCastMemberPhotoUrl`.
 */
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"

namespace nimbral {

// Cancels before testing the preference, so an empty cast or a disabled preference also ends the
// earlier lookup.
void PlayerController::_startCastPhotoEnrichment(CastMemberList castMembers) {
    m_castPhotoTracker.cancelCurrent();
    if (!m_playbackPreferences.experimentalImdbCastPhotosEnabled() || castMembers.empty()) return;
    const std::shared_ptr<OperationToken> token = m_castPhotoTracker.beginNext();
    const std::weak_ptr<bool> alive = m_alive;
    // The token is held weakly: the lookup keeps the callback for as long as it runs.
    auto onPhotoFound = [this, alive, weakToken = std::weak_ptr<OperationToken>(token)] {
        // `alive` has to be tested before the tracker, which is a field of the controller.
        if (alive.expired() || !m_castPhotoTracker.isCurrent(weakToken.lock())) return;
        emit changed();
    };
    async::runDetached(m_castPhotoEnricher->enrichDisplayedCast(std::move(castMembers), std::move(onPhotoFound), token),
                       [&logger = m_logger](QString failure) {
                           logger.warning(QString::fromUtf8(kLogTag),
                                          QStringLiteral("Cast photo lookup failed: ") + failure);
                       });
}

void PlayerController::_triggerCastPhotoEnrichmentForActiveDetails() {
    if (!m_playbackPreferences.experimentalImdbCastPhotosEnabled()) {
        m_castPhotoTracker.cancelCurrent();
        return;
    }
    // With both pages filled, the movie wins only in the movies section; elsewhere the series
    // does.
    if (m_selectedMovieDetails && (m_selectedSection == ContentSection::movies || !m_selectedSeriesDetails))
        _startCastPhotoEnrichment(m_selectedMovieDetails->castMembers());
    else if (m_selectedSeriesDetails)
        _startCastPhotoEnrichment(m_selectedSeriesDetails->castMembers());
}

// The provider's own photo comes first, even with the preference off.
std::optional<QString> PlayerController::resolveCastMemberPhotoUrl(const CastMember &member) const {
    if (member.photoUrl() && !text::isBlank(*member.photoUrl())) return text::trim(*member.photoUrl());
    if (m_playbackPreferences.experimentalImdbCastPhotosEnabled())
        return m_castPhotoEnricher->getCachedPhotoUrl(member.name());
    return std::nullopt;
}

} // namespace nimbral
