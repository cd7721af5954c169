/*
 * Sets up the six stages of the video page, each a StageRig with its own controller. Five get
 * their state from values written into the controller or snapshots published on the rig's engine;
 * the sixth plays a clip from a loopback server through a real mpv engine. For each stage the
 * controller is built and arranged first, then the stage's view model is built and added to the
 * list. StagePageOwner, a child of the page owner, holds the rigs together with the server,
 * logger, timers and engine they depend on.
 */
#include "gallery_stage_fixture.h"

#include "core/async/run_detached.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "infrastructure/playback/playback_test_support.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/stage/stage_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <QObject>
#include <QVariantList>
#include <memory>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::StageRig;

// Without a URL the channel gets a loopback address made from its id, which is enough for stages
// that only display a published state. The clip's stage passes the server's real URL.
ChannelPtr galleryChannel(const QString &id, const QString &name, const QString &url = {}) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.group = QStringLiteral("News");
    fields.streamUrl = url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/") + id + QStringLiteral(".ts") : url;
    return std::make_shared<const Channel>(std::move(fields));
}

// Position updates on the event loop, so the playing stage's clock moves; the controls' auto-hide stays on a
// manual timer, so the banner is still there when the page is grabbed.
class PositionOnLoopTimers final : public PlaybackTimerSource {
public:
    // Picks the source by timer name: only the position timer runs on the event loop. The manual
    // source is private and never advanced here, so timers taken from it do not fire by
    // themselves.
    std::unique_ptr<PlaybackTimer> createTimer(const QString &name) override {
        if (name == QLatin1String(StageViewModel::kPositionTimerName)) return m_loop.createTimer(name);
        return m_manual.createTimer(name);
    }

private:
    QtPlaybackTimerSource m_loop;
    testing::ManualTimerSource m_manual;
};

// Everything the page shows, torn down after the window: the stages first, then the engine they play on.
class StagePageOwner : public QObject {
public:
    // The order matters because the last stage's controller was built on this engine. Server,
    // logger and timers are members, destroyed after this body, so they outlive both the stages
    // and the engine.
    ~StagePageOwner() override {
        stages.clear();
        engine.reset();
    }

    testing::LoopbackHttpServer server;
    SafeLogger logger{std::nullopt, false};
    std::unique_ptr<MpvPlaybackEngine> engine;
    PositionOnLoopTimers playingTimers;
    std::vector<std::unique_ptr<StageRig>> stages;
};

// The vector holds pointers, so the returned reference stays valid when later stages make the
// vector grow.
StageRig &addStage(StagePageOwner &owner, const QLocale &locale) {
    owner.stages.push_back(std::make_unique<StageRig>(locale));
    return *owner.stages.back();
}

} // namespace

QVariantMap videoStagePage(const AppLocalizations &l10n, QObject &pageOwner) {
    const QLocale locale(l10n.localeName());
    auto *owner = new StagePageOwner;
    owner->setParent(&pageOwner);
    QVariantList stages;

    StageRig &withPlaylist = addStage(*owner, locale);
    // Differs from the next stage only in having a playlist, which decides between the two slates.
    withPlaylist.rig.build().m_playlist = testing::DocumentBuilder().channel("c1", "News").build();
    stages << QVariant::fromValue(&withPlaylist.build());

    StageRig &withoutPlaylist = addStage(*owner, locale);
    withoutPlaylist.rig.build();
    stages << QVariant::fromValue(&withoutPlaylist.build());

    StageRig &opening = addStage(*owner, locale);
    opening.rig.build();
    opening.rig.engine.publish(
        testing::snapshotOf(galleryChannel("c2", QStringLiteral("Nimbral News HD")), PlaybackStatus::opening));
    stages << QVariant::fromValue(&opening.build());

    // A movie buffering in the dedicated player, whose banner leads with the way back.
    StageRig &buffering = addStage(*owner, locale);
    testing::PlayerControllerPeer &movie = buffering.rig.build();
    // The three fields belong together: the movie being watched, the dedicated player being open,
    // and the section its way back leads to.
    movie.m_activeVodContext = testing::movieContext();
    movie.m_isDedicatedPlaybackOpen = true;
    movie.m_dedicatedPlaybackReturnSection = ContentSection::movies;
    buffering.rig.engine.publish(testing::snapshotOf(galleryChannel("c3", QStringLiteral("Night Train")),
                                                     PlaybackStatus::buffering,
                                                     {.isLiveStream = false, .bufferPercentage = 37.6}));
    stages << QVariant::fromValue(&buffering.build());

    StageRig &failed = addStage(*owner, locale);
    testing::PlayerControllerPeer &failing = failed.rig.build();
    failing.m_lastLiveChannel = galleryChannel("c4", QStringLiteral("World Cinema"));
    // Runs the selection to its end before the error is published, so the failure reaches a
    // controller that has already opened this channel. Swapped, the selection would come after the
    // failure.
    testing::runTask(failing.selectChannel(failing.m_lastLiveChannel));
    failed.rig.engine.publish(testing::snapshotOf(
        failing.m_lastLiveChannel, PlaybackStatus::error,
        {.error = PlaybackError(QStringLiteral("Stream Server Rejected or Unavailable"),
                                QStringLiteral("The upstream media server returned an error."),
                                QStringLiteral("HTTP error 503 from http://127.0.0.1:9/c4.ts"), true)}));
    stages << QVariant::fromValue(&failed.build());

    // The clip plays on the real engine once the window gives it a render context.
    testing::ScriptedResponse clip;
    clip.headers = {{"Content-Type", "video/mp2t"}};
    clip.body = testing::testStreamBytes();
    // The route has to exist before the channel is selected below, or the engine's request would
    // find nothing to play.
    owner->server.route(QStringLiteral("/bars.ts"), clip);
    MpvPlaybackEngineSettings settings;
    // "libmpv" makes mpv draw through a render context supplied by the host window instead of
    // opening its own, and the "null" audio output needs no sound device.
    settings.videoOutput = QStringLiteral("libmpv");
    settings.audioOutput = QStringLiteral("null");
    settings.timers = std::make_shared<testing::ManualTimerSource>();
    owner->engine = std::make_unique<MpvPlaybackEngine>(owner->logger, settings);
    // Turned off before initialize(), so decoding does not depend on the graphics hardware of the
    // machine that renders the gallery.
    testing::runTask(owner->engine->setHardwareAccelerationEnabled(false));
    testing::runTask(owner->engine->initialize(), nimbral::testing::kPatientWait);
    StageRig &playing = addStage(*owner, locale);
    // buildOn() puts the controller on the real engine in place of the rig's own, and the stage
    // gets the mixed timers so that its clock moves.
    testing::PlayerControllerPeer &player = playing.rig.buildOn(*owner->engine);
    StageViewModel &playingModel = playing.build(owner->playingTimers);
    stages << QVariant::fromValue(&playingModel);
    // Started but not waited for: the window is made after the fixture, so waiting here would hold
    // up the very render context the clip needs.
    async::runDetached(player.selectChannel(galleryChannel("c5", QStringLiteral("Test Pattern One"),
                                                           owner->server.url(QStringLiteral("/bars.ts")))),
                       {});

    // "playing" is the same object as the last entry of "stages", given its own key so that it can
    // be watched on its own.
    return {{"stages", stages},
            {"playing", QVariant::fromValue(&playingModel)}};
}

} // namespace nimbral
