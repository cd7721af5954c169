#pragma once

#include "application/services/cast_photo_enrichment.h"
#include "application/services/companion_identity_store.h"
#include "application/services/companion_portal.h"
#include "application/services/playlist_loading.h"
#include "application/services/playlist_parsing.h"
#include "application/services/source_vault.h"
#include "application/services/xmltv_feed_loading.h"
#include "application/services/xtream_service.h"
#include "core/time/clock.h"
#include "infrastructure/playback/playback_timer.h"
#include "infrastructure/playlist/built_in_samples.h"
#include "infrastructure/storage/key_value_store.h"
#include "l10n/nimbral_localization.h"

#include <memory>

namespace nimbral {

class PlaylistLoader;
class SafeLogger;
class SourceVaultStorage;

// Everything the controller works through besides the logger and the engine. Production wires the landed
// services; tests hand in fakes of the same interfaces.
struct ControllerDependencies {
    std::shared_ptr<PlaylistLoading> playlistLoader;
    std::shared_ptr<SourceVault> vault;
    std::shared_ptr<PlaylistParsing> m3uParser;
    std::shared_ptr<CompanionIdentityStore> companionIdentityVault;
    std::shared_ptr<CompanionPortal> companionPortalClient;
    std::shared_ptr<XtreamService> xtreamClient;
    std::shared_ptr<XmltvFeedLoading> xmltvLoader;
    std::shared_ptr<CastPhotoEnrichment> castPhotoEnricher;
    BuiltInSampleSettings sampleSettings;
    std::shared_ptr<KeyValueStore> keyValueStore;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<PlaybackTimerSource> timers;
    PlatformLocales platformLocales;

    // The landed services over the start-up's loader and vault, in the order the controller creates them:
    // the parser, the companion identity vault in the vault's directory, the portal client with an HTTP client of its
    // own, the Xtream clients, the XMLTV loader and the cast-photo lookup. No file is touched.
    static ControllerDependencies production(SafeLogger &logger, const PlaylistLoader &playlistLoader,
                                             SourceVaultStorage &vault);
};

} // namespace nimbral
