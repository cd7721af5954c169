#include "application/player_controller.h"

#include "l10n/nimbral_localization.h"

namespace nimbral {

namespace {

ControllerDependencies withSamples(ControllerDependencies dependencies, BuiltInSampleSettings sampleSettings) {
    dependencies.sampleSettings = std::move(sampleSettings);
    return dependencies;
}

} // namespace

PlayerController::PlayerController(SafeLogger &logger, PlaybackEngine &engine, const PlaylistLoader &playlistLoader,
                                   SourceVaultStorage &vault, BuiltInSampleSettings sampleSettings)
    : PlayerController(
          logger, engine,
          withSamples(ControllerDependencies::production(logger, playlistLoader, vault), std::move(sampleSettings))) {}

// Every field starts at its declared value and the playback notifier at the idle snapshot; the services
// were made in order by whoever built the dependencies.
PlayerController::PlayerController(SafeLogger &logger, PlaybackEngine &engine, ControllerDependencies dependencies)
    : m_logger(logger), m_engine(engine), m_playlistLoader(std::move(dependencies.playlistLoader)),
      m_vault(std::move(dependencies.vault)), m_m3uParser(std::move(dependencies.m3uParser)),
      m_companionIdentityVault(std::move(dependencies.companionIdentityVault)),
      m_companionPortalClient(std::move(dependencies.companionPortalClient)),
      m_xtreamClient(std::move(dependencies.xtreamClient)), m_xmltvLoader(std::move(dependencies.xmltvLoader)),
      m_castPhotoEnricher(std::move(dependencies.castPhotoEnricher)),
      m_sampleSettings(std::move(dependencies.sampleSettings)), m_keyValueStore(std::move(dependencies.keyValueStore)),
      m_clock(std::move(dependencies.clock)), m_timers(std::move(dependencies.timers)),
      m_platformLocales(std::move(dependencies.platformLocales)),
      // The saved language is applied later, by the preference load.
      m_localeNotifier(NimbralLocalization::resolveInitialUiLocale(std::nullopt, m_platformLocales)) {
    m_engineSubscription =
        m_engine.snapshots().subscribe([this](const PlaybackSnapshot &snapshot) { _onEngineSnapshot(snapshot); });
    // The store may outlive the controller (tests share it).
    m_keyValueStore->setWriteReport([this, alive = std::weak_ptr<bool>(m_alive)](std::optional<QString> failure) {
        if (alive.expired()) return;
        if (failure) {
            _noteSaveFailed(QString::fromLatin1(kKeyValueSaves), *failure);
        } else {
            _noteSaveLanded(QString::fromLatin1(kKeyValueSaves));
        }
    });
}

PlayerController::~PlayerController() = default;

} // namespace nimbral
