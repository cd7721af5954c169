#pragma once

#include "core/logging/safe_logger.h"
#include "core/time/clock.h"
#include "support/controller/fake_controller_services.h"
#include "support/controller/fake_playback_engine.h"
#include "support/controller/memory_key_value_store.h"
#include "support/controller/player_controller_peer.h"
#include "support/controller/recording_source_vault.h"
#include "support/manual_timer_source.h"

#include <QMetaObject>
#include <memory>
#include <vector>

namespace nimbral::testing {

// A controller on fakes: the engine, the services, a memory key/value store, a real vault in a temporary
// directory, a fake clock with manual timers, and English as the only platform language. Arrange the
// fakes, then build(); the controller's notifications are counted from then on. Tearing down releases
// every hold and lets detached work finish before anything is destroyed.
class ControllerRig {
public:
    ControllerRig();
    ~ControllerRig();
    ControllerRig(const ControllerRig &) = delete;
    ControllerRig &operator=(const ControllerRig &) = delete;

    PlayerControllerPeer &build();
    // Builds the controller with `activity` as the stored activity of its source, loaded the way start-up
    // loads it.
    PlayerControllerPeer &buildWithStartUpActivity(const SourceUserActivity &activity);
    PlayerControllerPeer &controller() { return *m_controller; }
    ControllerDependencies dependencies() const;

    // The calls of the engine, the vault, the services and the controller's seams, in the order they came.
    const QStringList &journal() const { return *m_journal; }

    int notifications() const { return m_notifications; }
    int playbackNotifications() const { return m_playbackNotifications; }
    int localeNotifications() const { return m_localeNotifications; }

    SafeLogger logger{std::nullopt, false};
    FakePlaybackEngine engine;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<ManualTimerSource> timers;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<RecordingSourceVault> vault;
    std::shared_ptr<FakePlaylistLoading> playlistLoader = std::make_shared<FakePlaylistLoading>();
    std::shared_ptr<FakePlaylistParsing> parser = std::make_shared<FakePlaylistParsing>();
    std::shared_ptr<FakeXtreamService> xtream = std::make_shared<FakeXtreamService>();
    std::shared_ptr<FakeXmltvFeedLoading> xmltv = std::make_shared<FakeXmltvFeedLoading>();
    std::shared_ptr<FakeCastPhotoEnrichment> castPhotos = std::make_shared<FakeCastPhotoEnrichment>();
    std::shared_ptr<FakeCompanionIdentityStore> companionIdentity = std::make_shared<FakeCompanionIdentityStore>();
    std::shared_ptr<FakeCompanionPortal> companionPortal = std::make_shared<FakeCompanionPortal>();
    BuiltInSampleSettings sampleSettings;
    PlatformLocales platformLocales;

    // Builds the controller on another engine (the real one, say); `engine` above then stays unused. The
    // other engine must outlive the rig.
    PlayerControllerPeer &buildOn(PlaybackEngine &otherEngine);

private:
    std::vector<CallScript *> fakeScripts();

    std::shared_ptr<QStringList> m_journal = std::make_shared<QStringList>();
    std::unique_ptr<PlayerControllerPeer> m_controller;
    int m_notifications = 0;
    int m_playbackNotifications = 0;
    int m_localeNotifications = 0;
};

} // namespace nimbral::testing
