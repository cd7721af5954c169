/*
 * Fills the dependency struct with concrete services, each held through a shared pointer to its
 * interface, so the code using them doesn't depend on the classes chosen here. The loader and
 * vault come from the caller and are wrapped in adapters, while the other services are created on
 * the spot. `sampleSettings` is not assigned and keeps its default.
 */
#include "application/controller_dependencies.h"

#include "infrastructure/storage/json_file_key_value_store.h"
#include "infrastructure/storage/source_vault_storage.h"

namespace nimbral {

ControllerDependencies ControllerDependencies::production(SafeLogger &logger, const PlaylistLoader &playlistLoader,
                                                          SourceVaultStorage &vault) {
    ControllerDependencies dependencies;
    dependencies.playlistLoader = std::make_shared<PlaylistLoaderAdapter>(playlistLoader);
    dependencies.vault = std::make_shared<SourceVaultStorageAdapter>(vault);
    dependencies.m3uParser = std::make_shared<M3uParserAdapter>();
    dependencies.companionIdentityVault = std::make_shared<CompanionIdentityVaultAdapter>(vault.directory(), logger);
    dependencies.companionPortalClient = std::make_shared<CompanionPortalClientAdapter>(logger);
    dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(logger);
    dependencies.xmltvLoader = std::make_shared<XmltvLoaderAdapter>(logger);
    dependencies.castPhotoEnricher = std::make_shared<ImdbCastPhotoEnricherAdapter>(logger);
    // The path comes from the store class itself, not from `vault`.
    dependencies.keyValueStore = std::make_shared<JsonFileKeyValueStore>(JsonFileKeyValueStore::defaultFilePath());
    dependencies.clock = std::make_shared<SystemClock>();
    dependencies.timers = std::make_shared<QtPlaybackTimerSource>();
    // Held by value, as read during this call.
    dependencies.platformLocales = PlatformLocales::fromSystem();
    return dependencies;
}

} // namespace nimbral
