#include "application/player_controller.h"

#include "infrastructure/playlist/m3u_parse_exception.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::idsOf;
using testing::PlayerControllerPeer;
using testing::runTask;

// ---------------------------------------------------------------- merging a partial refresh

DocumentBuilder previousLibrary() {
    return DocumentBuilder()
        .sourceType(PlaylistSourceType::xtreamCodes)
        .channel("c1", "News")
        .movie("m1", "Drama")
        .movie("m2", "Comedy")
        .series("s1", "Crime")
        .detectedXmltvUrl("http://127.0.0.1:9/old-guide.xml");
}

TEST(PreservedSectionsMerge, FailedEmptySectionsKeepThePreviousContent) {
    const PlaylistDocumentPtr previous = previousLibrary().build();
    struct Case {
        const char *name;
        DocumentBuilder fresh;
        bool mergedAtAll;
        QStringList channels;
        QStringList movies;
        QStringList series;
    };
    const Case cases[] = {
        {"a failed movie section without movies keeps the previous movies",
         DocumentBuilder()
             .sourceType(PlaylistSourceType::xtreamCodes)
             .channel("c9", "Sport")
             .series("s9", "Crime")
             .sectionError(ContentSection::movies, "Movies timed out"),
         true,
         {"c9"},
         {"m1", "m2"},
         {"s9"}},
        {"a failed section that returned items takes them",
         DocumentBuilder()
             .sourceType(PlaylistSourceType::xtreamCodes)
             .movie("m7", "Drama")
             .sectionError(ContentSection::movies, "Partial"),
         false,
         {},
         {"m7"},
         {}},
        {"no errors: the fresh document",
         DocumentBuilder().sourceType(PlaylistSourceType::xtreamCodes).channel("c9", "Sport"),
         false,
         {"c9"},
         {},
         {}},
        {"another source type never merges",
         DocumentBuilder().sourceType(PlaylistSourceType::remoteUrl).sectionError(ContentSection::movies, "x"),
         false,
         {},
         {},
         {}},
        {"every failed empty section",
         DocumentBuilder()
             .sourceType(PlaylistSourceType::xtreamCodes)
             .sectionError(ContentSection::liveTv, "a")
             .sectionError(ContentSection::movies, "b")
             .sectionError(ContentSection::series, "c"),
         true,
         {"c1"},
         {"m1", "m2"},
         {"s1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlaylistDocumentPtr fresh = c.fresh.build();
        const PlaylistDocumentPtr merged =
            PlayerControllerPeer::_mergePreservedSectionsOnPartialRefresh(fresh, previous);
        EXPECT_EQ(merged != fresh, c.mergedAtAll);
        EXPECT_EQ(idsOf(merged->channels()), c.channels);
        EXPECT_EQ(idsOf(merged->movies()), c.movies);
        EXPECT_EQ(idsOf(merged->series()), c.series);
        EXPECT_EQ(merged->sectionErrors().size(), fresh->sectionErrors().size()); // still reported
    }
    EXPECT_EQ(PlayerControllerPeer::_mergePreservedSectionsOnPartialRefresh(previous, nullptr), previous);
}

TEST(PreservedSectionsMerge, AMergedDocumentSharesWhatItTakesAndCopiesNothing) {
    const PlaylistDocumentPtr previous = previousLibrary().build();
    const PlaylistDocumentPtr fresh = DocumentBuilder()
                                          .sourceType(PlaylistSourceType::xtreamCodes)
                                          .title("Fresh")
                                          .channel("c9", "Sport")
                                          .sectionError(ContentSection::movies, "Movies timed out")
                                          .build();
    const PlaylistDocumentPtr merged = PlayerControllerPeer::_mergePreservedSectionsOnPartialRefresh(fresh, previous);
    const PlaylistDocument::Fields &m = merged->shared();
    const PlaylistDocument::Fields &p = previous->shared();
    const PlaylistDocument::Fields &f = fresh->shared();
    EXPECT_EQ(m.movies, p.movies);
    EXPECT_EQ(m.movieCategories, p.movieCategories);
    EXPECT_EQ(m.moviesByCategory, p.moviesByCategory);
    EXPECT_EQ(m.moviesById, p.moviesById);
    EXPECT_EQ(m.movieIdSet, p.movieIdSet);
    EXPECT_EQ(m.channels, f.channels);
    EXPECT_EQ(m.channelsById, f.channelsById);
    EXPECT_EQ(m.sectionErrors, f.sectionErrors);
    EXPECT_EQ(merged->title(), u"Fresh");
    EXPECT_EQ(merged->detectedXmltvUrl(), std::optional<QString>("http://127.0.0.1:9/old-guide.xml"));
}

// ---------------------------------------------------------------- applying

PlaylistDocumentPtr liveAndMovies() {
    return DocumentBuilder()
        .channel("c1", "News")
        .channel("c2", "Sport")
        .movie("m1", "Drama")
        .movie("m2", "Comedy")
        .series("s1", "Crime")
        .build();
}

TEST(PlayerControllerApplyPlaylist, PicksTheSectionByTheHomeFlagAndTheDocument) {
    struct Case {
        const char *name;
        ContentSection before;
        DocumentBuilder document;
        bool openHome;
        ContentSection expected;
    };
    const Case cases[] = {
        {"home with movies only", ContentSection::liveTv, DocumentBuilder().movie("m1", "Drama"), true,
         ContentSection::movies},
        {"home with series only", ContentSection::tvGuide, DocumentBuilder().series("s1", "Crime"), true,
         ContentSection::series},
        {"home with channels", ContentSection::movies, DocumentBuilder().channel("c1", "News"), true,
         ContentSection::liveTv},
        {"home with nothing", ContentSection::series, DocumentBuilder(), true, ContentSection::liveTv},
        {"movies stay selected without movies", ContentSection::movies, DocumentBuilder().channel("c1", "News"), false,
         ContentSection::movies},
        {"the guide stays selected", ContentSection::tvGuide, DocumentBuilder().movie("m1", "Drama"), false,
         ContentSection::tvGuide},
        {"an empty live section moves on", ContentSection::liveTv, DocumentBuilder().series("s1", "Crime"), false,
         ContentSection::series},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_selectedSection = c.before;
        controller.applyPlaylistDocument(c.document.build(), c.openHome);
        EXPECT_EQ(controller.selectedSection(), c.expected);
        EXPECT_EQ(controller.isHomeOpen(), c.openHome);
        EXPECT_EQ(rig.notifications(), 1);
    }
}

TEST(PlayerControllerApplyPlaylist, ANewDocumentResetsTheNavigationAndShowsTheFirstChannelsGuide) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(liveAndMovies(), false);
    controller.selectCategory("News");
    controller.setSearchQuery("news");
    controller.m_selectedMovie = controller.playlist()->movies().front();
    controller.m_movieDetailsCache.insertOrAssign(
        "m1", VodDetails(VodDetails::Fields{.movie = controller.playlist()->movies().front()}));
    controller.m_isDedicatedPlaybackOpen = true;
    controller.m_chosenTvGuideDate = rig.clock->now().toLocal();
    controller.m_lastLiveChannel = controller.playlist()->channels().back();
    controller.m_isShowingCachedLibrary = true;
    const auto movieDetails = controller.m_movieDetailsTracker.beginNext();
    const auto guideLoad = controller.m_channelEpgTracker.beginNext();

    const PlaylistDocumentPtr next = DocumentBuilder().channel("c7", "Kids").channel("c8", "Kids").build();
    EpgProgram::Fields airing;
    airing.id = "p1";
    airing.startUtc = rig.clock->now() - std::chrono::minutes(10);
    airing.endUtc = rig.clock->now() + std::chrono::minutes(20);
    controller.cachedSchedules["c7"] = std::make_shared<const ChannelEpgSchedule>(ChannelEpgSchedule::Fields{
        .sourceId = "src_default_session",
        .channelId = "c7",
        .programs = std::make_shared<const EpgProgramList>(EpgProgramList{EpgProgram(airing)})});
    controller.seams.clearCalls();
    // The guide load it starts notifies on its own; held here, so only the apply's notification counts.
    controller.seams.hold("loadEpgForChannel");
    const int before = rig.notifications();
    controller._applyLoadedPlaylist(next, false, false, false);

    EXPECT_EQ(rig.notifications(), before + 1);
    EXPECT_EQ(controller.selectedLiveCategoryId(), u"__all__");
    EXPECT_EQ(controller.liveSearchQuery(), u"");
    EXPECT_EQ(controller.selectedMovie(), nullptr);
    EXPECT_TRUE(controller.m_movieDetailsCache.empty());
    EXPECT_TRUE(movieDetails->isCanceled());
    EXPECT_TRUE(guideLoad->isCanceled());
    EXPECT_FALSE(controller.isDedicatedPlaybackOpen());
    EXPECT_FALSE(controller.isShowingCachedLibrary());
    EXPECT_EQ(controller.m_chosenTvGuideDate, std::nullopt);
    EXPECT_EQ(controller.lastLiveChannel(), nullptr);
    EXPECT_EQ(controller.importPhase(), ImportPhase::ready);
    ASSERT_NE(controller.guideChannel(), nullptr);
    EXPECT_EQ(controller.guideChannel()->id(), u"c7");
    ASSERT_TRUE(controller.selectedProgram());
    EXPECT_EQ(controller.selectedProgram()->id(), u"p1");
    EXPECT_EQ(idsOf(*controller.filteredChannels()), QStringList({"c7", "c8"}));
    EXPECT_EQ(controller.seams.callsOf("loadEpgForChannel"), QStringList{"loadEpgForChannel(c7, false)"});
    EXPECT_EQ(controller.seams.count("cancelAllVisibleEpgRequests"), 1);
}

TEST(PlayerControllerApplyPlaylist, AReloadOfTheSameSourceKeepsWhatStillExists) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(liveAndMovies(), false);
    controller.selectCategory("Sport");
    controller.setSearchQuery("channel");
    controller.selectSection(ContentSection::movies);
    controller.selectCategory("Comedy");
    controller.m_guideChannel = *controller.playlist()->channelsById().find("c2");
    controller.m_isShowingCachedLibrary = true;

    // Sport and Comedy are gone; c2 comes back as a new record of the same id.
    const PlaylistDocumentPtr reloaded =
        DocumentBuilder().channel("c1", "News").channel("c2", "News").movie("m1", "Drama").build();
    controller._applyLoadedPlaylist(reloaded, true, true, true);
    EXPECT_EQ(controller.selectedSection(), ContentSection::movies);
    EXPECT_FALSE(controller.isHomeOpen()); // the home flag is not touched
    EXPECT_EQ(controller.selectedLiveCategoryId(), u"__all__");
    EXPECT_EQ(controller.selectedMovieCategoryId(), u"__all__");
    EXPECT_EQ(controller.liveSearchQuery(), u"channel");
    EXPECT_TRUE(controller.isShowingCachedLibrary());
    EXPECT_EQ(controller.guideChannel(), *reloaded->channelsById().find("c2"));
    EXPECT_EQ(idsOf(*controller.filteredChannels()), QStringList({"c1", "c2"}));
    EXPECT_EQ(idsOf(*controller.filteredMovies()), QStringList{"m1"});

    controller.selectSection(ContentSection::liveTv);
    controller.selectCategory("News");
    const PlaylistDocumentPtr without = DocumentBuilder().channel("c1", "News").build();
    controller._applyLoadedPlaylist(without, false, false, true);
    EXPECT_EQ(controller.selectedLiveCategoryId(), u"News"); // still there
    EXPECT_EQ(controller.guideChannel(), without->channels().front());
}

TEST(PlayerControllerApplyPlaylist, ADocumentWithoutChannelsClearsTheGuideAndLoadsNothing) {
    for (const bool preserve : {false, true}) {
        SCOPED_TRACE(preserve);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(liveAndMovies(), false);
        ASSERT_NE(controller.guideChannel(), nullptr);
        controller.seams.clearCalls();
        controller._applyLoadedPlaylist(DocumentBuilder().movie("m1", "Drama").build(), false, false, preserve);
        EXPECT_EQ(controller.guideChannel(), nullptr);
        EXPECT_EQ(controller.seams.count("loadEpgForChannel"), 0);
        EXPECT_TRUE(controller.filteredChannels()->empty());
    }
}

TEST(PlayerControllerApplyPlaylist, TheHarnessApplyCancelsTheRunningImport) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const auto running = controller._beginImportOperation();
    controller.applyPlaylistDocument(liveAndMovies(), true);
    EXPECT_TRUE(running->isCanceled());
    EXPECT_EQ(controller.loadedSourceId(), std::nullopt);
    EXPECT_EQ(controller.seams.count("loadEpgForChannel"), 0); // home is open
}

// ---------------------------------------------------------------- import state

TEST(PlayerControllerImportState, BeginningAnImportCancelsEverythingButPlayback) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const std::shared_ptr<OperationToken> tokens[] = {
        controller.m_movieDetailsTracker.beginNext(), controller.m_seriesDetailsTracker.beginNext(),
        controller.m_castPhotoTracker.beginNext(),    controller.m_channelEpgTracker.beginNext(),
        controller.m_catalogSyncTracker.beginNext(),  controller.m_importTracker.beginNext(),
    };
    controller.m_isSyncingCatalogFromServer = true;
    const auto playback = controller.m_retryAttempt; // untouched below
    const auto token = controller._beginImportOperation();
    for (const auto &previous : tokens)
        EXPECT_TRUE(previous->isCanceled());
    EXPECT_TRUE(controller.m_importTracker.isCurrent(token));
    EXPECT_FALSE(controller.isSyncingCatalogFromServer());
    EXPECT_EQ(controller.m_retryAttempt, playback);
    EXPECT_EQ(rig.notifications(), 0);

    controller._setPlaylistLoading(ImportPhase::fetchingContent, "Fetching");
    EXPECT_TRUE(controller.isPlaylistLoading());
    EXPECT_EQ(controller.playlistLoadingMessage(), std::optional<QString>("Fetching"));
    controller._setPlaylistError("Title", "Message");
    EXPECT_EQ(controller.importPhase(), ImportPhase::failed);
    EXPECT_FALSE(controller.isPlaylistLoading());
    EXPECT_EQ(controller.playlistLoadingMessage(), std::nullopt);
    EXPECT_EQ(controller.playlistErrorTitle(), std::optional<QString>("Title"));
    controller._setPlaylistLoading(ImportPhase::connecting, "Again");
    EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
    EXPECT_EQ(controller.playlistErrorMessage(), std::nullopt);
    EXPECT_EQ(rig.notifications(), 3);
}

// ---------------------------------------------------------------- harness loads

TEST(PlayerControllerHarnessLoads, TheVerificationPlaylistIsParsedAndShownWithHomeClosed) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeSourceId = "src_kept";
    rig.parser->script.hold("parseM3u");
    QCoro::Task<> loading = controller.loadBuiltInVerificationPlaylist();
    EXPECT_EQ(controller.importPhase(), ImportPhase::processing);
    EXPECT_EQ(controller.playlistLoadingMessage(),
              std::optional<QString>("Loading authorized verification streams..."));
    rig.parser->script.release("parseM3u");
    runTask(std::move(loading));

    EXPECT_EQ(rig.parser->script.calls(),
              QStringList{"parseM3u(builtin://authorized-public-test-streams, builtInSample, "
                          "Authorized Broadcast Verification Suite)"});
    ASSERT_NE(controller.playlist(), nullptr);
    EXPECT_EQ(controller.playlist()->title(), u"Authorized Broadcast Verification Suite");
    EXPECT_EQ(controller.playlist()->channels().size(), 8u);
    EXPECT_EQ(controller.playlist()->totalCategories(), 3);
    EXPECT_FALSE(controller.isHomeOpen());
    EXPECT_EQ(controller.importPhase(), ImportPhase::ready);
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>("src_kept"));
    EXPECT_EQ(controller.loadedSourceId(), std::optional<QString>("src_kept"));
    EXPECT_TRUE(rig.vault->script.calls().isEmpty());
}

TEST(PlayerControllerHarnessLoads, TheSyntheticPlaylistIsLoggedAndShownWithHomeClosed) {
    ControllerRig rig;
    rig.sampleSettings.muxTestStreamsOrigin = "http://127.0.0.1:9";
    PlayerControllerPeer &controller = rig.build();
    rig.parser->script.hold("generateSyntheticBenchmark");
    QCoro::Task<> loading = controller.loadSyntheticBenchmarkPlaylist();
    EXPECT_EQ(controller.importPhase(), ImportPhase::processing);
    ASSERT_TRUE(controller.playlistLoadingMessage());
    EXPECT_TRUE(controller.playlistLoadingMessage()->startsWith(u"Generating & parsing 10000 synthetic channels"));
    rig.parser->script.release("generateSyntheticBenchmark");
    runTask(std::move(loading), nimbral::testing::kPatientWait);

    ASSERT_NE(controller.playlist(), nullptr);
    EXPECT_EQ(controller.playlist()->sourceType(), PlaylistSourceType::syntheticBenchmark);
    EXPECT_EQ(controller.playlist()->channels().size(), 10000u);
    EXPECT_FALSE(controller.isHomeOpen());
    EXPECT_EQ(rig.parser->lastSyntheticSettings->samples.muxTestStreamsOrigin, u"http://127.0.0.1:9");
    const QString expected = QStringLiteral("Synthetic 10000-entry playlist parsed in %1 ms (%2 categories).")
                                 .arg(controller.playlist()->parseDurationMs())
                                 .arg(controller.playlist()->totalCategories());
    const QList<SafeLogEntry> entries = rig.logger.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().tag(), u"Benchmark");
    EXPECT_EQ(entries.front().level(), LogLevel::info);
    EXPECT_EQ(entries.front().message(), expected);
    EXPECT_EQ(controller.activeSourceId(), std::nullopt);
    EXPECT_TRUE(rig.vault->script.calls().isEmpty());
}

TEST(PlayerControllerHarnessLoads, FailuresBecomeTheImportError) {
    struct Case {
        const char *name;
        bool synthetic;
        std::exception_ptr failure;
        const char *title;
        const char *message;
    };
    const Case cases[] = {
        {"generation", true, std::make_exception_ptr(std::runtime_error("worker lost http://joe:secret@127.0.0.1:9/x")),
         "Benchmark Generation Failed", "worker lost http://<redacted>@127.0.0.1:9/x"},
        {"verification parse", false,
         std::make_exception_ptr(M3uParseException(M3uParseException::Kind::noPlayableStreams)),
         "Failed to Load Playlist", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.parser->script.failNext(c.synthetic ? "generateSyntheticBenchmark" : "parseM3u", c.failure);
        runTask(c.synthetic ? controller.loadSyntheticBenchmarkPlaylist()
                            : controller.loadBuiltInVerificationPlaylist());
        EXPECT_EQ(controller.importPhase(), ImportPhase::failed);
        EXPECT_EQ(controller.playlistErrorTitle(), std::optional<QString>(c.title));
        const QString expectedMessage =
            c.message ? QString(c.message)
                      : M3uParseException(M3uParseException::Kind::noPlayableStreams).title() + ": " +
                            M3uParseException(M3uParseException::Kind::noPlayableStreams).message();
        EXPECT_EQ(controller.playlistErrorMessage(), std::optional<QString>(expectedMessage));
        EXPECT_EQ(controller.playlist(), nullptr);
    }
}

TEST(PlayerControllerHarnessLoads, ASupersededLoadChangesNothing) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.parser->script.hold("parseM3u");
        if (failing) rig.parser->script.failNext("parseM3u", std::make_exception_ptr(std::runtime_error("late")));
        QCoro::Task<> first = controller.loadBuiltInVerificationPlaylist();
        const PlaylistDocumentPtr shown = DocumentBuilder().channel("c1", "News").build();
        controller.applyPlaylistDocument(shown, true); // cancels the running import
        const int notifications = rig.notifications();
        rig.parser->script.release("parseM3u");
        runTask(std::move(first));
        EXPECT_EQ(controller.playlist(), shown);
        EXPECT_EQ(controller.importPhase(), ImportPhase::ready);
        EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
        EXPECT_EQ(rig.notifications(), notifications);
    }
}

} // namespace
} // namespace nimbral
