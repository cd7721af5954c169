/*
 * Finds the provider account behind the active source by trying the places that may hold it in
 * turn: active credentials, the source's secret, its descriptor and finally the stream addresses
 * of the loaded playlist. The first hit is returned and none is stored here.
 */
#include "application/player_controller.h"

#include <algorithm>

namespace nimbral {

namespace {

// A playlist of provider streams names its account in every address; a few channels are enough to tell.
constexpr std::size_t kChannelsSearchedForAccount = 5;

std::optional<XtreamCredentials> credentialsInPlaylistUrl(const std::optional<QString> &url) {
    if (!url || url->isEmpty()) return std::nullopt;
    if (std::optional<ExtractedXtreamFromUrl> found = tryExtractXtreamFromM3uUrl(*url)) return found->toCredentials();
    return std::nullopt;
}

} // namespace

std::optional<XtreamCredentials> PlayerController::_resolveActiveServerXtreamCredentials() const {
    if (m_activeXtreamCredentials) return m_activeXtreamCredentials;

    if (const SavedSourceSecret *secret = m_secretsBySource.find(_activeSourceKey())) {
        const std::optional<SavedSourceRecord> record = activeSourceRecord();
        // Without a saved record the format used last stands in for the source's own preference.
        const XtreamStreamFormat format = record ? record->preferredFormat() : m_lastXtreamStreamFormat;
        if (std::optional<XtreamCredentials> credentials = secret->toXtreamCredentials(format)) return credentials;
        if (std::optional<XtreamCredentials> credentials = credentialsInPlaylistUrl(secret->remoteM3uUrl()))
            return credentials;
    }

    // The pending descriptor is consulted only when there is no active one, even if the active one
    // yields no account.
    const std::optional<ImportSourceDescriptor> &descriptor =
        m_activeSourceDescriptor ? m_activeSourceDescriptor : m_pendingSourceDescriptor;
    if (descriptor) {
        if (descriptor->credentials) return descriptor->credentials;
        if (std::optional<XtreamCredentials> credentials = credentialsInPlaylistUrl(descriptor->url))
            return credentials;
    }

    // Synthetic benchmark playlists are left out of the address search.
    if (m_playlist && m_playlist->sourceType() != PlaylistSourceType::syntheticBenchmark) {
        const ChannelList &channels = m_playlist->channels();
        // A list of 3 channels is searched whole, one of 8000 only up to its fifth.
        const std::size_t searched = std::min(channels.size(), kChannelsSearchedForAccount);
        for (std::size_t i = 0; i < searched; ++i)
            if (std::optional<ExtractedXtreamFromUrl> found = tryExtractXtreamFromStreamUrl(channels[i]->streamUrl()))
                return found->toCredentials();
    }
    return std::nullopt;
}

} // namespace nimbral
