/*
 * Checks what the home dashboard view model derives from controller state: header texts, source
 * switcher, notice and now-playing banner, and which callbacks its actions reach. Tests arrange
 * the controller through its peer, then ask the fixture for the view model, which is built once on
 * first use and wired to callbacks that append a word to a shared list. Controller fields are
 * often written directly, so a test then calls recompute() before reading the header again. Two
 * tests skip the view model's output and call homeHeaderState and nowPlayingBannerState with
 * hand-made inputs.
 */
#include "core/async/run_detached.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/home/home_dashboard_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::PlayerControllerPeer;

// Order matters in each test: arrange the controller, build the view model, act, then compare
// `calls`, which keeps the callbacks in the order they fired.
class HomeDashboardViewModelTest : public ::testing::Test {
protected:
    // Has to run before viewModel(), which takes rig.controller() when it constructs the view
    // model. The returned reference lets a test go on changing controller fields afterwards.
    PlayerControllerPeer &controllerWith(PlaylistDocumentPtr document) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(std::move(document), false);
        return controller;
    }

    // Built after the controller is arranged; `withRetry` false leaves the dashboard without a refresh.
    HomeDashboardViewModel &viewModel(bool withRetry = true) {
        // Later calls return the same object, so `withRetry` counts only on the first call of a
        // test.
        if (!m_viewModel) {
            HomeDashboardActions actions;
            // The section name becomes part of the entry, for example "section:movies", so a test
            // can tell one target from another.
            actions.openSection = [this](ContentSection section) { calls << "section:" + enumName(section); };
            actions.returnToPlayer = [this] { calls << "return"; };
            actions.stop = [this] { calls << "stop"; };
            actions.togglePlayPause = [this] { calls << "playPause"; };
            if (withRetry) actions.retryRefresh = [this] { calls << "refresh"; };
            actions.manageSources = [this] { calls << "manage"; };
            actions.addXtreamAccount = [this] { calls << "addXtream"; };
            actions.importPlaylist = [this] { calls << "addM3u"; };
            // Records the id of the record handed over, which shows that the right source was
            // picked for renaming.
            actions.renamePlaylist = [this](SavedSourceRecord record) { calls << "rename:" + record.sourceId(); };
            actions.reloadCloudPlaylists = [this] { calls << "cloud"; };
            actions.openAccountDevice = [this] { calls << "account"; };
            // The callbacks capture the fixture, so the view model must not outlive it.
            m_viewModel = std::make_unique<HomeDashboardViewModel>(rig.controller(), l10n, std::move(actions));
        }
        return *m_viewModel;
    }

    // Goes through viewModel(), so calling this first in a test would build the view model with a
    // retry callback.
    QStringList switcherValues() {
        QStringList values;
        for (const SourceSwitcherEntry &entry : viewModel().switcher()->entries())
            values << entry.value;
        return values;
    }

    void TearDown() override {
        // Detached tasks may still be using the controller, so they are drained before the view
        // model and then the rig are destroyed.
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        m_viewModel.reset();
    }

    ControllerRig rig;
    // A fixed locale keeps the expected English texts independent of the machine's own language.
    L10nBridge l10n{QLocale(QLocale::English)};
    QStringList calls;

private:
    // Declared last, so it would be destroyed before the rig, the translations and the call list
    // it depends on, even without the reset in TearDown.
    std::unique_ptr<HomeDashboardViewModel> m_viewModel;
};

PlaylistDocumentPtr document() {
    return DocumentBuilder().title("Living Room").channel("a", "News").movie("m", "Drama").build();
}

TEST_F(HomeDashboardViewModelTest, NothingWithoutAPlaylist) {
    // The controller is built but no document is applied, which is the state under test.
    rig.build();
    EXPECT_FALSE(viewModel().hasPlaylist());
    EXPECT_EQ(viewModel().shelf()->count(), 0);
    EXPECT_FALSE(viewModel().banner()->state().shown);
}

// Walks through zero, one and two saved sources on the same view model.
TEST_F(HomeDashboardViewModelTest, SwitcherFollowsTheSavedSources) {
    PlayerControllerPeer &controller = controllerWith(document());
    HomeDashboardViewModel &vm = viewModel();
    EXPECT_EQ(vm.header().sourceSwitcher.label, "Sources");
    EXPECT_EQ(vm.header().sourceSwitcher.tooltip, "Switch or manage IPTV playlists");
    EXPECT_EQ(switcherValues(),
              (QStringList{"cloud_reload", "account_device", "", "add_xtream", "add_m3u", "", "manage"}));
    EXPECT_FALSE(vm.header().renameShown);
    EXPECT_EQ(vm.header().kindLabel, "M3U Playlist");

    // Writing the fields directly bypasses the controller's own methods, so recompute() is called
    // by hand. The document stays the same, yet the kind label changes from M3U to Xtream Codes:
    // the active record's kind wins over the document's.
    controller.m_savedSourceRecords = {testing::savedRecord("src_a")};
    controller.m_activeSourceId = QStringLiteral("src_a");
    vm.recompute();
    EXPECT_EQ(vm.header().sourceSwitcher.label, "Sources");
    EXPECT_TRUE(vm.header().renameShown);
    EXPECT_EQ(vm.header().kindLabel, "Xtream Codes");

    controller.m_savedSourceRecords.push_back(testing::savedRecord("src_b", SavedSourceKind::m3uFile));
    vm.recompute();
    // The count appears with two sources; with one the label was still plain "Sources".
    EXPECT_EQ(vm.header().sourceSwitcher.label, "Switch Source (2)");
    EXPECT_EQ(switcherValues(), (QStringList{"cloud_reload", "account_device", "", "select:src_a", "select:src_b", "",
                                             "add_xtream", "add_m3u", "", "manage"}));
    // Fetched after the last recompute, so the indexes match the list just checked: 3 is
    // select:src_a and 4 is select:src_b.
    const std::vector<SourceSwitcherEntry> &entries = vm.switcher()->entries();
    EXPECT_TRUE(entries[3].isActive);
    EXPECT_FALSE(entries[4].isActive);
    EXPECT_EQ(entries[3].glyph, static_cast<int>(GlyphItem::Glyph::RadioChecked));
    EXPECT_EQ(entries[4].glyph, static_cast<int>(GlyphItem::Glyph::RadioUnchecked));
    EXPECT_EQ(entries[4].label, "Saved src_b");
    EXPECT_EQ(entries[4].kindLabel, "Local M3U File");
    EXPECT_EQ(entries[0].label, "Cloud Reload (Sync Website Playlists)");

    // "bogus" goes in last and must leave no trace: the five known values give five calls, and the
    // rename below adds the sixth, for the active src_a rather than src_b.
    for (const char *value : {"cloud_reload", "account_device", "add_xtream", "add_m3u", "manage", "bogus"})
        vm.chooseSwitcherEntry(QString::fromLatin1(value));
    vm.renamePlaylist();
    EXPECT_EQ(calls, (QStringList{"cloud", "account", "addXtream", "addM3u", "manage", "rename:src_a"}));
}

TEST_F(HomeDashboardViewModelTest, ChoosingTheActiveSourceStillSelectsIt) {
    PlayerControllerPeer &controller = controllerWith(document());
    controller.m_savedSourceRecords = {testing::savedRecord("src_a")};
    controller.m_activeSourceId = QStringLiteral("src_a");
    HomeDashboardViewModel &vm = viewModel();
    // The seam's count serves as evidence that a source selection has started. The hold is set
    // before any choice is made and released at the end, ahead of TearDown's wait for detached
    // tasks.
    controller.seams.hold("_commitActiveVodProgress");

    // A well-formed value whose id matches no saved record starts nothing, so the count stays 0.
    vm.chooseSwitcherEntry("select:nope");
    EXPECT_EQ(controller.seams.count("_commitActiveVodProgress"), 0);
    // src_a is already active, but the choice is not short-circuited: the count goes from 0 to 1.
    vm.chooseSwitcherEntry("select:src_a");
    EXPECT_EQ(controller.seams.count("_commitActiveVodProgress"), 1);
    controller.seams.releaseAll();
}

TEST_F(HomeDashboardViewModelTest, StatusRowAndRefreshFollowTheBusyState) {
    PlayerControllerPeer &controller = controllerWith(document());
    // The record is rebuilt from an edited copy of its fields, so only the refresh time differs
    // from the standard fixture.
    SavedSourceRecord::Fields refreshed = testing::savedRecord("src_a").fields();
    // The 59 seconds show that the time is cut, not rounded: the status reads 18:30, not 18:31.
    refreshed.lastRefreshAt = Instant::fromLocalFields(2026, 1, 5, 18, 30, 59);
    controller.m_savedSourceRecords = {SavedSourceRecord(refreshed)};
    controller.m_activeSourceId = QStringLiteral("src_a");
    HomeDashboardViewModel &vm = viewModel();

    EXPECT_FALSE(vm.header().busy);
    EXPECT_EQ(vm.header().statusText, "Last refreshed 2026-01-05 18:30");
    EXPECT_EQ(vm.header().statusDotColor, Theme::success());
    EXPECT_EQ(vm.header().refresh.label, "Refresh");
    EXPECT_TRUE(vm.header().refresh.enabled);
    vm.refresh();
    EXPECT_EQ(calls, QStringList{"refresh"});

    // A cached library only adds a prefix and changes the dot colour; the refresh time stays
    // visible.
    controller.m_isShowingCachedLibrary = true;
    vm.recompute();
    EXPECT_EQ(vm.header().statusText, "Cached library \u2022 Last refreshed 2026-01-05 18:30");
    EXPECT_EQ(vm.header().statusDotColor, Theme::accent());

    // The cached flag is still set, so this also shows that a running refresh takes over the whole
    // status text.
    controller.m_isBackgroundRefreshing = true;
    vm.recompute();
    EXPECT_TRUE(vm.header().busy);
    EXPECT_EQ(vm.header().statusText, "Refreshing library in background...");
    EXPECT_EQ(vm.header().refresh.label, "Refreshing...");
    EXPECT_TRUE(vm.header().refresh.busy);
    EXPECT_FALSE(vm.header().refresh.enabled);
    // Calling refresh() while busy adds no second entry, so the guard sits in the method itself
    // and not just in the disabled button.
    vm.refresh();
    EXPECT_EQ(calls, QStringList{"refresh"});

    // The background flag is cleared first, so that the loading phase alone accounts for the
    // status text and the disabled refresh.
    controller.m_isBackgroundRefreshing = false;
    controller._setPlaylistLoading(ImportPhase::connecting, QStringLiteral("Connecting to server..."));
    vm.recompute();
    EXPECT_EQ(vm.header().statusText, "Connecting to server...");
    EXPECT_FALSE(vm.header().refresh.enabled);
}

TEST_F(HomeDashboardViewModelTest, WithoutASourceRecordTheLoadTimeAndTheDocumentTypeShow) {
    controllerWith(DocumentBuilder().sourceType(PlaylistSourceType::xtreamCodes).build());
    // The load time differs on each run, so the expectation is built from the playlist. The first
    // 16 characters of the ISO form end at the minutes: 2026-01-05T18:30:59 becomes 2026-01-05
    // 18:30.
    const QString loaded = rig.controller().playlist()->loadedAt().toIso().left(16).replace('T', ' ');
    EXPECT_EQ(viewModel().header().statusText, "Last refreshed " + loaded);
    EXPECT_EQ(viewModel().header().kindLabel, "Xtream Codes");
    // Nothing to refresh: no descriptor and no source id.
    EXPECT_FALSE(viewModel().header().refresh.enabled);
    EXPECT_FALSE(viewModel().notice().shown);
}

TEST_F(HomeDashboardViewModelTest, NoticeShowsTheFirstErrorAndSectionErrorsOutliveDismiss) {
    PlayerControllerPeer &controller =
        controllerWith(DocumentBuilder()
                           .sectionError(ContentSection::movies, QStringLiteral("Movies failed"))
                           .sectionError(ContentSection::series, QStringLiteral("Series failed"))
                           .build());
    // No saved record has this id; the id alone is enough for the retry button to be offered.
    controller.m_activeSourceId = QStringLiteral("src_a");
    // With three errors present, the background one is shown and the two section errors wait
    // behind it.
    controller.m_backgroundRefreshError = QStringLiteral("Server timed out");
    HomeDashboardViewModel &vm = viewModel();

    EXPECT_TRUE(vm.notice().shown);
    // U+2068 and U+2069 are Unicode directional isolates; they keep a message in another writing
    // direction from reordering the text around it.
    EXPECT_EQ(vm.notice().text, "Showing cached library \u2014 \u2068Server timed out\u2069");
    EXPECT_TRUE(vm.notice().retryShown);
    EXPECT_EQ(vm.notice().retryLabel, "Retry Refresh");
    EXPECT_EQ(vm.notice().dismissTooltip, "Dismiss notice");

    // Dismissing removes the background error, and the section errors then come up joined by a
    // bullet.
    vm.dismissNotice();
    vm.recompute();
    EXPECT_EQ(vm.notice().text,
              "Showing cached library \u2014 \u2068Movies failed\u2069 \u2022 \u2068Series failed\u2069");
    // A second dismissal changes nothing, because section errors stay for as long as the document
    // carries them.
    vm.dismissNotice();
    vm.recompute();
    EXPECT_TRUE(vm.notice().shown);
}

TEST_F(HomeDashboardViewModelTest, WithoutARetryCallbackThereIsNoRefresh) {
    PlayerControllerPeer &controller =
        controllerWith(DocumentBuilder().sectionError(ContentSection::movies, QStringLiteral("Movies failed")).build());
    // With a source id and an error in place, the missing callback is the only reason left for
    // hiding the retry.
    controller.m_activeSourceId = QStringLiteral("src_a");
    HomeDashboardViewModel &vm = viewModel(false);
    EXPECT_FALSE(vm.notice().retryShown);
    EXPECT_FALSE(vm.header().refresh.enabled);
    // Both entry points must return quietly when no callback was supplied.
    vm.refresh();
    vm.retryRefresh();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HomeDashboardViewModelTest, HeaderControlsAndCardsOpenTheirTargets) {
    controllerWith(document());
    HomeDashboardViewModel &vm = viewModel();
    const HomeHeaderState &header = vm.header();
    EXPECT_EQ(header.displayName, "DarezaZuruvo");
    EXPECT_EQ(header.title, "Living Room");
    EXPECT_EQ(header.cloudReload.label, "Cloud Reload");
    EXPECT_FALSE(header.cloudReload.tooltip.isEmpty());
    EXPECT_EQ(header.accountDevice.label, "Account & Device");
    EXPECT_EQ(header.globalSearch.label, "Search All (Ctrl+K)");
    EXPECT_EQ(header.tvGuide.label, "TV Guide");
    EXPECT_EQ(header.refresh.tooltip, "Re-download channels, movies & series from current IPTV provider server");
    EXPECT_EQ(header.manageSources.label, "Manage Sources");
    EXPECT_EQ(header.language.label, "English");
    EXPECT_EQ(header.language.tooltip, "Change Language (English)");
    EXPECT_EQ(header.settings.label, "Settings");

    // All four go through the one openSection callback, each with its own section, and the TV
    // guide is no exception.
    vm.openLiveTv();
    vm.openMovies();
    vm.openSeries();
    vm.openTvGuide();
    vm.openAccountDetails(); // no account: no card
    EXPECT_EQ(calls, (QStringList{"section:liveTv", "section:movies", "section:series", "section:tvGuide"}));
}

TEST_F(HomeDashboardViewModelTest, ArabicGivesTheDashboardsOwnTexts) {
    controllerWith(document());
    L10nBridge arabic{QLocale(QLocale::Arabic)};
    // Default inputs are enough here, since the texts checked come from the locale and not from
    // controller data.
    const HomeDashboardInputs in;
    const HomeHeaderState header = homeHeaderState(in, arabic.localizations());
    for (const QString &text : {header.cloudReload.label, header.cloudReload.tooltip, header.accountDevice.label,
                                header.globalSearch.label, header.refresh.tooltip}) {
        SCOPED_TRACE(text.toStdString());
        // U+0627 is the letter alef. English text cannot contain it, so a string left untranslated
        // fails here.
        EXPECT_TRUE(text.contains(QChar(0x0627))) << "no Arabic letter";
    }
}

TEST_F(HomeDashboardViewModelTest, BannerShowsTheCapturedChannelInTheSnapshotsState) {
    const ChannelPtr channel = testing::liveChannel("a", "News 24");
    // Every case uses the same channel, so live or not is decided by the snapshot alone.
    const PlaybackSnapshot::Changes vod{.isLiveStream = false};
    struct Case {
        PlaybackSnapshot snapshot;
        QString badge;
        bool playPauseShown;
        QString playPauseLabel;
        GlyphItem::Glyph glyph;
    };
    // A live stream hides play/pause while playing or buffering and shows it when paused or
    // failed; the on-demand cases show it throughout. Label and glyph are filled in even when the
    // button is hidden.
    const Case cases[] = {
        {testing::snapshotOf(channel, PlaybackStatus::playing), "NOW PLAYING", false, "Pause", GlyphItem::Glyph::Pause},
        {testing::snapshotOf(channel, PlaybackStatus::buffering), "BUFFERING", false, "Resume", GlyphItem::Glyph::Play},
        {testing::snapshotOf(channel, PlaybackStatus::paused), "PAUSED", true, "Resume", GlyphItem::Glyph::Play},
        {testing::snapshotOf(channel, PlaybackStatus::error), "ERROR", true, "Retry Now", GlyphItem::Glyph::Renew},
        {testing::snapshotOf(channel, PlaybackStatus::playing, vod), "NOW PLAYING", true, "Pause",
         GlyphItem::Glyph::Pause},
        {testing::snapshotOf(channel, PlaybackStatus::opening, vod), "CONNECTING", true, "Resume",
         GlyphItem::Glyph::Play},
    };
    for (const Case &c : cases) {
        // A badge alone is ambiguous, as "NOW PLAYING" occurs both live and on demand, so the
        // trace adds which one failed.
        SCOPED_TRACE(c.badge.toStdString() + (c.snapshot.isLiveStream() ? " live" : " vod"));
        const NowPlayingBannerState state = nowPlayingBannerState(channel, c.snapshot, l10n.localizations());
        EXPECT_TRUE(state.shown);
        EXPECT_EQ(state.badge, c.badge);
        EXPECT_EQ(state.playPauseShown, c.playPauseShown);
        EXPECT_EQ(state.playPauseLabel, c.playPauseLabel);
        EXPECT_EQ(state.playPauseGlyph, static_cast<int>(c.glyph));
        EXPECT_EQ(state.dotColor, c.snapshot.status() == PlaybackStatus::playing ? Theme::success() : Theme::accent());
        EXPECT_EQ(state.name, "News 24");
        EXPECT_EQ(state.group, "News");
        EXPECT_EQ(state.returnLabel, "Return to Player");
        EXPECT_EQ(state.stopLabel, "Stop");
    }
    // Without a channel the banner stays hidden, even though this snapshot says playing.
    EXPECT_FALSE(nowPlayingBannerState(nullptr, cases[0].snapshot, l10n.localizations()).shown);
}

TEST_F(HomeDashboardViewModelTest, PlaybackSnapshotsMoveTheBannerOnly) {
    PlayerControllerPeer &controller = controllerWith(document());
    const ChannelPtr channel = testing::liveChannel("a");
    // Set and synced before the view model exists, so the banner is already shown when it is first
    // read.
    controller.m_currentSnapshot = testing::snapshotOf(channel, PlaybackStatus::playing);
    controller._syncPlaybackNotifier();
    HomeDashboardViewModel &vm = viewModel();
    NowPlayingBannerViewModel &banner = *vm.banner();
    ASSERT_TRUE(banner.state().shown);
    EXPECT_EQ(banner.state().badge, "NOW PLAYING");

    // The spies are attached after construction, so signals from the initial setup are not
    // counted.
    QSignalSpy header(&vm, &HomeDashboardViewModel::headerChanged);
    QSignalSpy cards(&vm, &HomeDashboardViewModel::cardsChanged);
    QSignalSpy bannerChanges(&banner, &NowPlayingBannerViewModel::stateChanged);
    // Only the position moves here, which must not count as a banner change; the single
    // stateChanged expected below belongs to the pause.
    rig.engine.publish(controller.m_currentSnapshot.copyWith({.position = std::chrono::seconds(5)}));
    controller.m_currentSnapshot = testing::snapshotOf(channel, PlaybackStatus::paused);
    controller._syncPlaybackNotifier();
    // With no recompute queued, the zero header and card signals below are final and not merely
    // early.
    EXPECT_FALSE(vm.isRecomputePending());
    EXPECT_EQ(banner.state().badge, "PAUSED");
    EXPECT_EQ(bannerChanges.count(), 1);
    EXPECT_EQ(header.count() + cards.count(), 0);

    // The banner's own buttons reach the same callbacks that were given to the dashboard.
    banner.togglePlayPause();
    banner.returnToPlayer();
    banner.stop();
    EXPECT_EQ(calls, (QStringList{"playPause", "return", "stop"}));
}

} // namespace
} // namespace nimbral
