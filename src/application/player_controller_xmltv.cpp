// The active source's XMLTV address and the manual mapping of channels to guide channel ids.
#include "application/player_controller.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"

#include <algorithm>

namespace nimbral {

// ----- The address.

QCoro::Task<bool> PlayerController::configureXmltvUrl(std::optional<QString> address) {
    // Checked after each suspension that is followed by more member access; a controller destroyed
    // meanwhile ends the call with false.
    const std::weak_ptr<bool> alive = m_alive;
    const QString sourceKey = _activeSourceKey();
    // A missing address and a blank one mean the same: after trimming, "  " becomes no address,
    // which clears the configured one.
    std::optional<QString> trimmed = address ? std::optional<QString>(text::trim(*address)) : std::nullopt;
    if (trimmed && trimmed->isEmpty()) trimmed.reset();

    const SavedSourceSecret *held = m_secretsBySource.find(sourceKey);
    // Starting from the held secret keeps its other fields; a source without one gets a fresh
    // secret that carries just its id.
    const SavedSourceSecret current = held ? *held : SavedSourceSecret({.sourceId = sourceKey});
    const SavedSourceSecret secret = current.copyWith({.xmltvUrl = trimmed, .clearXmltvUrl = !trimmed});
    // Memory is updated even for a source that has no saved record or is not remembered on the
    // device; the address then lasts as long as this map.
    m_secretsBySource.insertOrAssign(sourceKey, secret);

    const auto record =
        std::find_if(m_savedSourceRecords.begin(), m_savedSourceRecords.end(),
                     [&sourceKey](const SavedSourceRecord &saved) { return saved.sourceId() == sourceKey; });
    if (record != m_savedSourceRecords.end()) {
        // The plain index only ever sees the host summary; the address stays in the protected secret.
        std::optional<QString> summary;
        // A configured address takes precedence over one detected in the playlist. With neither,
        // the summary is cleared.
        if (trimmed)
            summary = UrlSanitizer::displayHostSummary(*trimmed);
        else if (const std::optional<QString> detected =
                     m_playlist ? _acceptedDetectedXmltvUrl(*m_playlist) : std::nullopt)
            summary = UrlSanitizer::displayHostSummary(*detected);
        *record = record->copyWith({.sanitizedXmltvSummary = summary, .clearSanitizedXmltvSummary = !summary});
        if (record->rememberOnDevice()) {
            // The local shared pointer keeps the vault alive through both saves, even if the
            // controller goes away during the first.
            const std::shared_ptr<SourceVault> vault = m_vault;
            co_await vault->saveSecret(secret);
            if (alive.expired()) co_return false;
            // The index is built from members, so it is saved only after the check that the
            // controller still exists.
            co_await vault->saveIndex(m_savedSourceRecords, m_activeSourceId);
            if (alive.expired()) co_return false;
        }
    }

    // From here on, everything obtained through the previous address is dropped: running requests,
    // failure times, cached guide, shown schedule, selected programme and error state.
    cancelAllVisibleEpgRequests();
    m_visibleEpgFailureAt = {};
    auto emptied = std::make_shared<const SourceEpgCacheSnapshot>(SourceEpgCacheSnapshot::empty(sourceKey));
    m_epgCacheBySource.insertOrAssign(sourceKey, emptied);
    m_guideChannelSchedule.reset();
    m_selectedProgram.reset();
    m_isShowingStaleEpg = false;
    m_epgErrorMessage.reset();
    // The empty snapshot is persisted as well, so that the old address's guide does not come back
    // from storage.
    co_await _persistEpgCacheForSource(std::move(emptied));
    if (alive.expired()) co_return false;

    // With no guide channel selected there is nothing to load, so storing the address already
    // counts as success and listeners are notified here.
    ChannelPtr channel = selectedGuideChannel();
    if (!channel) {
        emit changed();
        co_return true;
    }
    co_await loadEpgForChannel(std::move(channel), true);
    if (alive.expired()) co_return false;
    // The message was reset above, so one present now appeared since then. False can therefore
    // mean a failed guide load although the new address stays configured.
    co_return !m_epgErrorMessage.has_value();
}

bool PlayerController::hasXmltvConfigured() const {
    return effectiveXmltvUrl().has_value();
}

// Joins the cached guide's channels with the playlist's own tvg ids, so a manual mapping has
// choices even before a guide is loaded. The result is ordered by display name, ignoring case.
std::vector<XmltvChannelDescriptor> PlayerController::availableXmltvChannels() const {
    XmltvChannelMap byId;
    // Copies the map, since playlist channels are added to it below and the cached snapshot must
    // stay unchanged.
    if (const SourceEpgCacheSnapshotPtr *record = m_epgCacheBySource.find(_activeSourceKey()))
        byId = *(*record)->xmltvChannels();
    if (m_playlist) {
        for (const ChannelPtr &channel : m_playlist->channels()) {
            if (!channel->tvgId()) continue;
            const QString tvgId = text::trim(*channel->tvgId());
            // A feed entry, or the first channel with the id, names it.
            if (tvgId.isEmpty() || byId.contains(tvgId)) continue;
            byId.insertOrAssign(tvgId, XmltvChannelDescriptor(tvgId, {channel->name(), tvgId}, channel->logoUrl()));
        }
    }

    std::vector<std::pair<QString, XmltvChannelDescriptor>> named;
    named.reserve(byId.size());
    // The lower-case name is computed once per entry and kept as the sort key, instead of being
    // rebuilt in each comparison. With it "alpha" sorts before "Zoo", which a plain case-sensitive
    // order would reverse.
    for (const auto &[id, descriptor] : byId)
        named.emplace_back(text::toLower(descriptor.primaryDisplayName()), descriptor);
    // Stable, so entries with equal names keep the map's iteration order.
    std::stable_sort(named.begin(), named.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<XmltvChannelDescriptor> descriptors;
    descriptors.reserve(named.size());
    for (auto &[name, descriptor] : named)
        descriptors.push_back(std::move(descriptor));
    return descriptors;
}

// ----- Manual mappings.

QCoro::Task<> PlayerController::setManualEpgChannelMapping(ChannelPtr channel, QString guideChannelId) {
    const QString trimmed = text::trim(guideChannelId);
    // A blank id means "no mapping" and goes the clearing way, so no empty guide id is stored.
    if (trimmed.isEmpty()) {
        co_await clearManualEpgChannelMapping(std::move(channel));
        co_return;
    }
    m_manualEpgMappings.insertOrAssign(channel->id(), trimmed);
    co_await _applyManualEpgMappingChange(std::move(channel));
}

QCoro::Task<> PlayerController::clearManualEpgChannelMapping(ChannelPtr channel) {
    // Without a mapping to erase nothing has changed, so the save, reload and notification are all
    // skipped.
    if (!m_manualEpgMappings.erase(channel->id())) co_return;
    co_await _applyManualEpgMappingChange(std::move(channel));
}

// Expects the mapping table to be changed already. It drops what the old mapping produced, saves
// the user activity, then reloads or notifies.
QCoro::Task<> PlayerController::_applyManualEpgMappingChange(ChannelPtr channel) {
    const std::weak_ptr<bool> alive = m_alive;
    // A row that failed under the old mapping may succeed under the new one at once.
    m_visibleEpgFailureAt.erase(channel->id());
    _invalidateCachedChannelSchedule(channel->id());
    co_await _persistActiveUserActivity();
    if (alive.expired()) co_return;
    // Read after the save, because the selection may have changed while it was suspended.
    const ChannelPtr guide = selectedGuideChannel();
    // Only the selected guide channel is reloaded at once; for another channel the dropped
    // schedule is enough and listeners are told of the change.
    if (guide && guide->id() == channel->id()) {
        co_await loadEpgForChannel(std::move(channel), false);
        co_return;
    }
    emit changed();
}

void PlayerController::_invalidateCachedChannelSchedule(const QString &channelId) {
    const QString sourceKey = _activeSourceKey();
    if (const SourceEpgCacheSnapshotPtr *record = m_epgCacheBySource.find(sourceKey);
        record && (*record)->channelSchedulesByChannelId()->contains(channelId)) {
        // Snapshots are shared and immutable, so the schedule map is copied, shortened and put
        // into a new snapshot. Holders of the old one keep a consistent view.
        auto schedules = std::make_shared<ChannelEpgScheduleMap>(*(*record)->channelSchedulesByChannelId());
        schedules->erase(channelId);
        m_epgCacheBySource.insertOrAssign(
            sourceKey, std::make_shared<const SourceEpgCacheSnapshot>((*record)->copyWith(std::move(schedules))));
    }
    // The displayed schedule is held apart from the cache and would otherwise go on showing the
    // old mapping's programmes.
    if (m_guideChannelSchedule && m_guideChannelSchedule->channelId() == channelId) m_guideChannelSchedule.reset();
}

} // namespace nimbral
