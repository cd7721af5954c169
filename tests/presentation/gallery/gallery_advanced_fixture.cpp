/*
 * Builds the settings window's Advanced page from a controller whose state is written by hand. The
 * rig's clock is set first, then the controller is built, diagnostics are turned on, and the
 * snapshot, guide schedule and log are filled before the window view model is made over them. The
 * fixture object holds the rig and hangs on the page owner, so the controller lives as long as the
 * page.
 */
#include "gallery_advanced_fixture.h"

#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/controller/guide_fixtures.h"
#include "support/controller/playback_fixtures.h"

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::PlayerControllerPeer;

// Holds the controller the window reads; the window is its child and goes first.
class AdvancedFixture : public QObject {
public:
    explicit AdvancedFixture(QObject &owner) : QObject(&owner) {}
    ControllerRig rig;
};

} // namespace

QVariantMap settingsAdvancedPage(const AppLocalizations &, QObject &pageOwner) {
    auto *fixture = new AdvancedFixture(pageOwner);
    ControllerRig &rig = fixture->rig;
    // A fixed time, 13:05:09 UTC, keeps the page the same on each run. The times below are chosen
    // against it: the schedule's own instant, 12:40, lies 25 minutes back.
    rig.clock->set(Instant::fromUtcFields(2026, 10, 28, 13, 5, 9, 123000));
    PlayerControllerPeer &controller = rig.build();
    controller.setDiagnosticsEnabled(true);

    const ChannelPtr channel =
        testing::guideChannel(QStringLiteral("xtream_live_7"), QStringLiteral("news.one"), QStringLiteral("7"));
    // Written straight into the controller, so no engine has to play anything. The counters mix
    // zero and other values, and the decoded rate of 24.98 sits just under the source's 25.
    controller.m_currentSnapshot = testing::snapshotOf(channel, PlaybackStatus::playing,
                                                       {.buffer = 12900ms,
                                                        .videoWidth = int64_t(1920),
                                                        .videoHeight = int64_t(1080),
                                                        .videoCodec = QStringLiteral("h264"),
                                                        .hwdecMode = QStringLiteral("vaapi"),
                                                        .sourceFps = 25.0,
                                                        .decodedFps = 24.98,
                                                        .droppedFrames = int64_t(2),
                                                        .decoderDroppedFrames = int64_t(0),
                                                        .voDelayedFrames = int64_t(1),
                                                        .bufferingEvents = int64_t(3)});
    // Stored under the same channel id as the snapshot's channel. The programmes start at 12:00,
    // an hour before the clock, so the list begins in the past.
    controller.m_guideChannelSchedule = testing::storedSchedule(
        QStringLiteral("src_default_session"), channel->id(), Instant::fromUtcFields(2026, 10, 28, 12, 40),
        testing::programsFrom(Instant::fromUtcFields(2026, 10, 28, 12), 6));

    rig.logger.debug(QStringLiteral("Telemetry"), QStringLiteral("Sampled engine telemetry"));
    rig.logger.info(QStringLiteral("Playback"), QStringLiteral("Opening http://provider.example/live/user/pass/7.ts"));
    rig.logger.warning(QStringLiteral("Playback"), QStringLiteral("Buffering for 1.4 s"));
    rig.logger.error(QStringLiteral("Guide"), QStringLiteral("Short guide request failed: HTTP 503"));
    rig.logger.info(QStringLiteral("Playback"), QStringLiteral("Playing News One"));

    PlaybackSettingsDialogInputs inputs;
    inputs.initialSection = SettingsSection::advanced;
    // The window keeps using the controller and the rig's timers, so it is parented to the fixture
    // that holds them.
    auto *window = new SettingsWindowViewModel(controller, std::move(inputs), {}, {}, *L10nBridge::provided(),
                                               *rig.timers, fixture);
    return {{"window", QVariant::fromValue(window)}};
}

} // namespace nimbral
