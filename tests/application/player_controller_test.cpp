/*
 * Checks the player controller right after construction, its choice of the first interface
 * language, and how it takes in the playback snapshots the engine publishes. Tests build a fresh
 * ControllerRig, set its fakes before rig.build() where the start matters, and reach internal
 * fields through the peer that build() returns. A published snapshot is kept as currentSnapshot(),
 * while playback() and the notifier show a view of it that carries the controller's own retry
 * state. Listeners of the controller hear of a subset of changes, so the intake tests compare
 * notification counts from before and after a publish.
 */
#include "application/player_controller.h"

#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;
using namespace std::chrono_literals;

// The name and stream address both derive from the id, so channel("a") and channel("b") differ in
// all three, while two calls with the same id give equal fields in separate objects.
ChannelPtr channel(const QString &id) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = "Channel " + id;
    fields.streamUrl = "http://127.0.0.1:9/" + id + ".ts";
    fields.group = "News";
    return std::make_shared<const Channel>(std::move(fields));
}

TEST(PlayerControllerConstruction, AFreshControllerHoldsTheStartStateAndTouchedNothing) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();

    EXPECT_EQ(controller.playlist(), nullptr);
    EXPECT_EQ(controller.importPhase(), ImportPhase::idle);
    EXPECT_FALSE(controller.isPlaylistLoading());
    EXPECT_TRUE(controller.isHomeOpen());
    EXPECT_EQ(controller.selectedSection(), ContentSection::liveTv);
    for (const QString &id : {controller.selectedLiveCategoryId(), controller.selectedMovieCategoryId(),
                              controller.selectedSeriesCategoryId(), controller.selectedTvGuideCategoryId()})
        EXPECT_EQ(id, u"__all__");
    EXPECT_TRUE(controller.autoRetryEnabled());
    EXPECT_FALSE(controller.isDiagnosticsEnabled());
    EXPECT_FALSE(controller.isRestoringSource());
    EXPECT_EQ(controller.uiLanguageCode(), std::nullopt);
    EXPECT_EQ(controller.pendingLaunchRestore(), nullptr);
    EXPECT_EQ(controller.activeVodContext(), std::nullopt);
    EXPECT_EQ(controller.userActivityRevision(), 0);
    EXPECT_EQ(controller.continueWatchingRevision(), 0);
    EXPECT_EQ(controller.tvGuideJumpToNowRevision(), 0);
    EXPECT_EQ(controller.companionState().deviceId(), u"JKY-8635-2775-8949");
    EXPECT_EQ(controller.companionState().nickname(), u"Windows Desktop Player");
    EXPECT_FALSE(controller.companionState().isRegisteredOnServer());

    // The notifier is read as well as playback() because it must hold the start values before any
    // snapshot has been published.
    const PlaybackSnapshot playback = controller.playback();
    EXPECT_EQ(playback.status(), PlaybackStatus::idle);
    EXPECT_EQ(playback.volume(), 85.0);
    EXPECT_TRUE(playback.isLiveStream());
    EXPECT_EQ(playback.retryAttempt(), 0);
    EXPECT_EQ(playback.maxRetries(), 3);
    EXPECT_EQ(controller.playbackNotifier().value().status(), PlaybackStatus::idle);
    EXPECT_EQ(controller.playbackNotifier().value().volume(), 85.0);

    // Building the controller must not read or write preferences, nor create the vault's
    // directory. Loading is a separate step that comes later.
    EXPECT_TRUE(rig.journal().isEmpty());
    EXPECT_TRUE(rig.store->reads().isEmpty());
    EXPECT_TRUE(rig.store->writes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(rig.vault->directory()));
    EXPECT_EQ(rig.notifications(), 0);
}

// The preferred languages are tried in order, then the current locale, and English is the last
// resort.
TEST(PlayerControllerConstruction, TheInitialLanguageIsTheFirstSupportedPlatformLanguage) {
    struct Case {
        const char *name;
        QList<QLocale> preferred;
        QLocale current;
        const char *expected;
    };
    // In the second row ja_JP matches nothing and pt_BR stands before fr_FR, so the result is
    // "pt". In the third no preferred language fits, and the current nl_NL gives "nl". In the last
    // the preferred ar_EG wins over the current en_US.
    const Case cases[] = {
        {"none supported", {QLocale("ja_JP"), QLocale("zh_CN")}, QLocale("ko_KR"), "en"},
        {"first supported wins", {QLocale("ja_JP"), QLocale("pt_BR"), QLocale("fr_FR")}, QLocale("ja_JP"), "pt"},
        {"current language when no preferred one fits", {QLocale("ja_JP")}, QLocale("nl_NL"), "nl"},
        {"Arabic", {QLocale("ar_EG")}, QLocale("en_US"), "ar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // The locales must be set before build(), as nothing after it triggers another choice of
        // language.
        rig.platformLocales.preferred = c.preferred;
        rig.platformLocales.current = c.current;
        PlayerControllerPeer &controller = rig.build();
        EXPECT_EQ(controller.uiLocale(), QLocale(QString::fromLatin1(c.expected)));
        // The option's code holds the language alone: pt_BR is reported as "pt".
        EXPECT_EQ(controller.currentLanguageOption().code, QString::fromLatin1(c.expected));
    }
}

// The common starting point of the intake tests. Each case changes this one snapshot, so a
// difference in notifications comes from the changed fields alone.
PlaybackSnapshot playingSnapshot() {
    PlaybackSnapshot::Fields fields;
    fields.status = PlaybackStatus::playing;
    fields.activeChannel = channel("a");
    fields.sanitizedStreamUrl = "http://127.0.0.1:9/a.ts";
    fields.position = 5s;
    // Zero counts as a duration not known yet. Going from 0 s to 90 min therefore notifies, while
    // going from 60 s to 61 s does not.
    fields.duration = 0s;
    fields.videoWidth = 1280;
    fields.videoHeight = 720;
    fields.audioTracks = {MediaTrackInfo("1")};
    fields.selectedAudioTrack = MediaTrackInfo("1");
    return PlaybackSnapshot(std::move(fields));
}

// Only what the workspace shows notifies the controller's listeners; every snapshot reaches the notifier.
TEST(PlayerControllerSnapshotIntake, ListenersHearOfChangesBeyondPositionBufferAndStatistics) {
    using Change = std::function<PlaybackSnapshot(const PlaybackSnapshot &)>;
    // The change is a function rather than a finished snapshot, so it is applied to the very base
    // that was published just before.
    struct Case {
        const char *name;
        Change change;
        bool notifies;
    };
    // The changes are captured by value, because the returned function runs long after the
    // temporary passed in the table is gone. Fields left unset keep their old value, so an empty
    // set yields a snapshot with the same contents.
    const auto with = [](PlaybackSnapshot::Changes changes) {
        return [changes](const PlaybackSnapshot &s) { return s.copyWith(changes); };
    };
    // The two errors differ in title and in message, so the test does not settle which of them the
    // controller compares.
    const PlaybackError stall("Stream Stalled", "No data for 10 s.", std::nullopt, true);
    const PlaybackError refused("Connection Refused", "The server refused.", std::nullopt, true);
    // The row for another selected audio track picks "2" while the list still holds only "1",
    // which shows that the selection notifies by itself, without a change in the list.
    const Case cases[] = {
        {"position", with({.position = 6s}), false},
        {"buffer and percentage", with({.buffer = 9s, .bufferPercentage = 40.0}), false},
        {"statistics", with({.decodedFps = 25.0, .droppedFrames = 3, .bufferingEvents = 2}), false},
        {"nothing", with({}), false},
        {"a first known duration", with({.duration = 90min}), true},
        {"status", with({.status = PlaybackStatus::paused}), true},
        {"another channel", with({.activeChannel = channel("b")}), true},
        {"no channel", with({.clearActiveChannel = true}), true},
        {"stream address", with({.sanitizedStreamUrl = QString("http://127.0.0.1:9/other.ts")}), true},
        {"buffering flag", with({.isBuffering = true}), true},
        {"video size", with({.videoWidth = 1920}), true},
        {"volume", with({.volume = 40.0}), true},
        {"mute", with({.isMuted = true}), true},
        {"another audio track count",
         with({.audioTracks = QList<MediaTrackInfo>{MediaTrackInfo("1"), MediaTrackInfo("2")}}), true},
        {"a subtitle track", with({.subtitleTracks = QList<MediaTrackInfo>{MediaTrackInfo("s")}}), true},
        {"another selected audio track", with({.selectedAudioTrack = MediaTrackInfo("2")}), true},
        {"an error", with({.error = stall}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const PlaybackSnapshot base = playingSnapshot();
        // The first publish goes from idle to playing and notifies by itself. The counts are taken
        // after it so that they measure the case's change alone.
        rig.engine.publish(base);
        const int notificationsBefore = rig.notifications();
        const int playbackBefore = rig.playbackNotifications();

        const PlaybackSnapshot next = c.change(base);
        rig.engine.publish(next);
        EXPECT_EQ(rig.notifications() - notificationsBefore, c.notifies ? 1 : 0);
        // Exactly one update is expected even for the row that changes nothing, so the notifier
        // must not drop a snapshot that equals the previous one.
        EXPECT_EQ(rig.playbackNotifications() - playbackBefore, 1);
        EXPECT_EQ(controller.playbackNotifier().value().position(), next.position());
        EXPECT_EQ(controller.currentSnapshot().status(), next.status());
    }

    // A duration that changes once known, and a repeated error, are no news; another error is.
    ControllerRig rig;
    rig.build();
    rig.engine.publish(playingSnapshot().copyWith({.duration = 60s, .error = stall}));
    const int before = rig.notifications();
    rig.engine.publish(playingSnapshot().copyWith({.duration = 61s, .error = stall}));
    EXPECT_EQ(rig.notifications(), before);
    // The duration stays at 61 s here, so the single notification can only come from the new
    // error.
    rig.engine.publish(playingSnapshot().copyWith({.duration = 61s, .error = refused}));
    EXPECT_EQ(rig.notifications(), before + 1);
}

// A snapshot counts as not live only when a movie or episode context is set and a channel is
// loaded. The engine's own flag decides nothing: with no context, a stream reported as not live
// still shows as live.
TEST(PlayerControllerSnapshotIntake, AMovieOrEpisodeIsNeverLive) {
    struct Case {
        const char *name;
        bool vodContext;
        bool hasChannel;
        bool engineSaysLive;
        bool expectedLive;
    };
    const Case cases[] = {
        {"live channel", false, true, true, true},
        {"movie reported live", true, true, true, false},
        {"movie reported as not live", true, true, false, false},
        {"movie context but nothing loaded", true, false, false, true},
        {"no context, reported not live", false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The context has to be in place before the publish, so that the intake of the snapshot
        // sees it.
        if (c.vodContext) controller.m_activeVodContext = ActiveVodPlaybackContext{.sourceId = "src_default_session"};
        PlaybackSnapshot::Changes changes;
        changes.isLiveStream = c.engineSaysLive;
        // The base snapshot has a channel, and leaving the field unset would keep it. Removing it
        // takes the explicit clear flag.
        if (!c.hasChannel) changes.clearActiveChannel = true;
        rig.engine.publish(playingSnapshot().copyWith(changes));
        EXPECT_EQ(controller.currentSnapshot().isLiveStream(), c.expectedLive);
        EXPECT_EQ(controller.playbackNotifier().value().isLiveStream(), c.expectedLive);
    }
}

TEST(PlayerControllerSnapshotIntake, ThePlaybackViewCarriesTheControllersRetryState) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The engine reports attempt 7 of 9 with a retry in 1 s, yet the view must show the
    // controller's own values: attempt 0 of 3 and no pending retry.
    rig.engine.publish(playingSnapshot().copyWith({.retryAttempt = 7, .maxRetries = 9, .nextRetryIn = 1s}));
    EXPECT_EQ(controller.playback().retryAttempt(), 0);
    EXPECT_EQ(controller.playback().maxRetries(), 3);
    EXPECT_EQ(controller.playback().nextRetryIn(), std::nullopt);

    controller.m_retryAttempt = 2;
    controller.m_pendingRetryDelay = std::chrono::microseconds(4s);
    // Setting the two fields by hand publishes nothing, so the notifier gets its new view from
    // this call. The pending delay of 4 s appears there as nextRetryIn, next to the channel of the
    // last snapshot.
    controller._syncPlaybackNotifier();
    const PlaybackSnapshot shown = controller.playbackNotifier().value();
    EXPECT_EQ(shown.retryAttempt(), 2);
    EXPECT_EQ(shown.nextRetryIn(), std::optional<std::chrono::microseconds>(4s));
    EXPECT_EQ(shown.activeChannel()->id(), u"a");
    // The intake keeps the engine's own snapshot; only the view adds the retry state.
    EXPECT_EQ(controller.currentSnapshot().retryAttempt(), 7);
}

TEST(PlayerControllerSnapshotIntake, TakesInEverySnapshotAndLetsTrackPreferencesLookAtIt) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.engine.publish(playingSnapshot());
    // A change of position alone does not notify listeners, but it must still reach the track
    // preferences: the second recorded call comes from this snapshot.
    rig.engine.publish(playingSnapshot().copyWith({.position = 9s}));
    EXPECT_EQ(controller.seams.callsOf("_applyPreferencesToActiveTracks"),
              QStringList(
                  {"_applyPreferencesToActiveTracks(false, false)", "_applyPreferencesToActiveTracks(false, false)"}));
}

} // namespace
} // namespace nimbral
