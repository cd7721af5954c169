/*
 * Checks how the controller refreshes the active source and how it fills in the movies and series
 * that a live-only library lacks. refreshCurrentSource picks a descriptor and runs it, while
 * ensureActiveServerCatalogLoaded either fetches the missing sections or falls back to such a
 * refresh. The tests set the controller's members, start one of the two and compare the rig's
 * journal, the document shown, the copy kept per source and the calls on the vault. Holding a
 * scripted call stops the coroutine at that point, so a test can look at the state in between or
 * change it before releasing the call.
 */
#include "application/player_controller.h"

#include "core/async/run_detached.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::hydrateXtream;
using testing::loopbackCredentials;
using testing::PlayerControllerPeer;
using testing::runTask;
using testing::savedRecord;
using testing::spinUntil;
using testing::xtreamSecret;

// Keeps the journal's order, so comparing the result with a list checks the sequence of the calls
// as well as their presence.
QStringList callsStartingWith(const QStringList &journal, const QStringList &prefixes) {
    QStringList calls;
    for (const QString &call : journal)
        for (const QString &prefix : prefixes)
            if (call.startsWith(prefix)) {
                calls.append(call);
                // One matching prefix is enough; without the break a call that matches two
                // prefixes would be listed twice.
                break;
            }
    return calls;
}

// These prefixes cover the steps a refresh or a completion can take: the request itself, reading
// the saved secret, running a descriptor and fetching the missing sections. Other journal entries
// are dropped, so a case need not list them.
QStringList refreshWork(const ControllerRig &rig) {
    return callsStartingWith(rig.journal(), {"refreshCurrentSource", "getSourceSecretForEditing",
                                             "_executeSourceDescriptor", "fetchMissingCatalogSections"});
}

ImportSourceDescriptor descriptor(ImportSourceKind kind, const QString &id) {
    ImportSourceDescriptor made;
    made.kind = kind;
    made.existingSourceId = id;
    return made;
}

// With executeResult set to true, running a descriptor reports success. A refresh that returns
// false in these tests therefore found no descriptor to run.
PlayerControllerPeer &build(ControllerRig &rig) {
    PlayerControllerPeer &controller = rig.build();
    controller.hydrate = hydrateXtream;
    controller.executeResult = true;
    return controller;
}

// ---------------------------------------------------------------- refresh

TEST(PlayerControllerRefresh, RunsTheActiveOrPendingDescriptorOrRebuildsItFromTheSavedSecret) {
    struct Case {
        const char *name;
        std::function<void(PlayerControllerPeer &)> arrange;
        bool silent;
        bool expected;
        QStringList expectedWork;
    };
    const Case cases[] = {
        {"nothing to refresh", [](auto &) {}, false, false, {"refreshCurrentSource(silent=false)"}},
        {"the active descriptor, home closed",
         [](auto &c) {
             // Both descriptors are set with different ids, so src_u in the expected call shows
             // that the active one goes first. Closing home beforehand shows that a refresh passes
             // the present home state on as openHome instead of opening it.
             c.m_activeSourceDescriptor = descriptor(ImportSourceKind::remoteUrl, "src_u");
             c.m_pendingSourceDescriptor = descriptor(ImportSourceKind::localFile, "src_p");
             c.m_isHomeOpen = false;
         },
         true,
         true,
         {"refreshCurrentSource(silent=true)",
          "_executeSourceDescriptor(remoteUrl src_u, openHome=false, silent=true)"}},
        {"the pending descriptor",
         [](auto &c) { c.m_pendingSourceDescriptor = descriptor(ImportSourceKind::localFile, "src_p"); },
         false,
         true,
         {"refreshCurrentSource(silent=false)",
          "_executeSourceDescriptor(localFile src_p, openHome=true, silent=false)"}},
        {"only an active id: the saved secret gives the descriptor",
         [](auto &c) {
             // With no descriptor at hand the refresh needs both the record and the secret. The
             // two cases after this one leave out one of them each: without the secret it is still
             // asked for, and without the record the refresh ends before asking.
             c.m_activeSourceId = "src_a";
             c.m_savedSourceRecords = {savedRecord("src_a")};
             c.secretsForEditing.emplace("src_a", xtreamSecret("src_a"));
         },
         false,
         true,
         {"refreshCurrentSource(silent=false)", "getSourceSecretForEditing(src_a)",
          "_executeSourceDescriptor(xtream src_a, openHome=true, silent=false)"}},
        {"only an active id without a secret",
         [](auto &c) {
             c.m_activeSourceId = "src_a";
             c.m_savedSourceRecords = {savedRecord("src_a")};
         },
         false,
         false,
         {"refreshCurrentSource(silent=false)", "getSourceSecretForEditing(src_a)"}},
        {"an active id without a record",
         [](auto &c) { c.m_activeSourceId = "src_gone"; },
         false,
         false,
         {"refreshCurrentSource(silent=false)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = build(rig);
        c.arrange(controller);
        EXPECT_EQ(runTask(controller.refreshCurrentSource(c.silent)), c.expected);
        // The journal is compared as well as the result, because several cases return the same
        // value after different work.
        EXPECT_EQ(refreshWork(rig), c.expectedWork);
    }
}

// Either an active descriptor or an active id is enough to allow a refresh, and a playlist that is
// loading rules it out even when both are set.
TEST(PlayerControllerRefresh, CanRefreshAnActiveSourceWhileNoForegroundImportLoads) {
    struct Case {
        const char *name;
        bool activeDescriptor;
        bool activeId;
        bool loading;
        bool expected;
    };
    const Case cases[] = {
        {"nothing active", false, false, false, false},
        {"a descriptor", true, false, false, true},
        {"an id", false, true, false, true},
        {"both, loading", true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        if (c.activeDescriptor) controller.m_activeSourceDescriptor = descriptor(ImportSourceKind::xtream, "src_a");
        if (c.activeId) controller.m_activeSourceId = "src_a";
        controller.m_isPlaylistLoading = c.loading;
        // A pending descriptor alone is an import in progress, not a source to refresh.
        controller.m_pendingSourceDescriptor = descriptor(ImportSourceKind::xtream, "src_p");
        // The pending descriptor is present in all four cases, so the first one, with nothing
        // active, shows that it does not count.
        EXPECT_EQ(controller.canRefresh(), c.expected);
    }
}

// ---------------------------------------------------------------- catalogue completion

PlaylistDocumentPtr liveOnly() {
    // Only the movies carry a section error, while the series are simply absent. The completion is
    // still expected to ask for both, with movies=true and series=true.
    return DocumentBuilder()
        .sourceType(PlaylistSourceType::xtreamCodes)
        .channel("c1", "News")
        .sectionError(ContentSection::movies, "Cached movie catalog was incomplete; refreshing from server...")
        .build();
}

// Contains the same live channel as liveOnly plus two movies and one series, so the numbers
// checked later cannot come from the document shown before.
PlaylistDocumentPtr completed() {
    return DocumentBuilder()
        .sourceType(PlaylistSourceType::xtreamCodes)
        .channel("c1", "News")
        .movie("m1", "Drama")
        .movie("m2", "Drama")
        .series("s1", "Crime")
        .build();
}

// A live-only provider library shown for `sourceId` (none: no saved source active) with its account known.
PlayerControllerPeer &showLiveOnly(ControllerRig &rig, std::optional<QString> sourceId, bool remembered = true) {
    PlayerControllerPeer &controller = build(rig);
    if (sourceId) {
        // The record's remembered flag later decides whether a completed library is written to the
        // vault.
        controller.m_savedSourceRecords = {savedRecord(*sourceId, SavedSourceKind::xtream, std::nullopt, remembered)};
        controller.m_activeSourceId = sourceId;
    }
    controller.m_activeXtreamCredentials = loopbackCredentials();
    controller.applyPlaylistDocument(liveOnly(), false);
    return controller;
}

TEST(PlayerControllerCompletion, ALiveOnlyLibraryGetsItsMoviesAndSeriesInTheBackground) {
    ControllerRig rig;
    rig.xtream->progress["fetchMissingCatalogSections"] = {{ImportPhase::fetchingContent, "Loading VOD categories..."}};
    rig.xtream->completions.push(completed());
    // showLiveOnly has set an active account, which is cleared again so that the secret has to
    // supply it.
    PlayerControllerPeer &controller = showLiveOnly(rig, "src_a");
    // The account comes from the source's secret in memory; the completion keeps it as the active one.
    controller.m_activeXtreamCredentials.reset();
    controller.m_secretsBySource.insertOrAssign("src_a", xtreamSecret("src_a"));
    // Typed before the completion starts, to show that replacing the document does not wipe the
    // user's search.
    controller.setSearchQuery("m", ContentSection::movies);
    QStringList messages;
    // The message is noted at each notification, with a marker for an empty one, so the list shows
    // the whole course of the sync and not just its end.
    QObject::connect(&controller, &PlayerController::changed,
                     [&] { messages.append(controller.catalogSyncMessage().value_or("<none>")); });
    // Without the hold the fetch could be over before the syncing state is looked at.
    rig.xtream->script.hold("fetchMissingCatalogSections");

    QCoro::Task<bool> completing = controller.ensureActiveServerCatalogLoaded();
    EXPECT_TRUE(controller.isSyncingCatalogFromServer());
    rig.xtream->script.release("fetchMissingCatalogSections");
    EXPECT_TRUE(runTask(std::move(completing)));
    // Detached work can outlive the awaited task, so the vault's calls are checked only once the
    // number of running detached tasks is back at zero.
    ASSERT_TRUE(spinUntil([] { return async::runningDetachedTasks() == 0; }));

    // Three notifications are wanted: the start with the server's address, the one progress step
    // scripted above, and the end, which clears the message.
    EXPECT_EQ(messages, (QStringList{"Syncing Movies & Series from http://127.0.0.1:9...", "Loading VOD categories...",
                                     "<none>"}));
    EXPECT_EQ(rig.xtream->script.callsOf("fetchMissingCatalogSections"),
              QStringList{"fetchMissingCatalogSections(movies=true, series=true)"});
    EXPECT_FALSE(controller.isSyncingCatalogFromServer());
    EXPECT_EQ(controller.m_activeXtreamCredentials, loopbackCredentials());
    EXPECT_EQ(controller.playlist()->movies().size(), 2u);
    // Equal pointers mean that the copy kept for the source is the very document on display, so
    // switching back to the source would not bring up the live-only one.
    EXPECT_EQ(*controller.m_documentsBySource.find("src_a"), controller.playlist());
    // The lists follow the new document; the search typed before stays.
    EXPECT_EQ(controller.movieSearchQuery(), u"m");
    EXPECT_EQ(controller.filteredMovies()->size(), 2u);
    EXPECT_EQ(savedSourceVaultCalls(*rig.vault), QStringList{"saveLibraryCache(src_a)"});
    // Reads the file back through the storage itself, since the recorded call proves only that a
    // save was asked for and not what was written.
    const PlaylistDocumentPtr saved =
        runTask(rig.vault->storage().loadLibraryCache(savedRecord("src_a"), xtreamSecret("src_a")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->movies().size(), 2u);
}

TEST(PlayerControllerCompletion, OnlyAGainOfARememberedSourceIsSaved) {
    // Has the same channel and an error for each section asked for, so the fetch comes back
    // without a single new movie or series.
    const PlaylistDocumentPtr noGain = DocumentBuilder()
                                           .sourceType(PlaylistSourceType::xtreamCodes)
                                           .channel("c1", "News")
                                           .sectionError(ContentSection::movies, "Movies unavailable")
                                           .sectionError(ContentSection::series, "Series unavailable")
                                           .build();
    struct Case {
        const char *name;
        std::optional<QString> sourceId;
        bool remembered;
        PlaylistDocumentPtr completion;
        bool expected;
        QStringList expectedSaves;
    };
    // The result says whether anything was gained, while the save also needs a source that is
    // active and remembered. A source kept in memory and a session without a saved source
    // therefore return true and still write nothing.
    const Case cases[] = {
        {"a remembered source gains", "src_a", true, completed(), true, {"saveLibraryCache(src_a)"}},
        {"a source kept in memory gains", "src_a", false, completed(), true, {}},
        {"no saved source is active", std::nullopt, true, completed(), true, {}},
        {"nothing gained", "src_a", true, noGain, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.xtream->completions.push(c.completion);
        PlayerControllerPeer &controller = showLiveOnly(rig, c.sourceId, c.remembered);
        EXPECT_EQ(runTask(controller.ensureActiveServerCatalogLoaded()), c.expected);
        ASSERT_TRUE(spinUntil([] { return async::runningDetachedTasks() == 0; }));

        // Holds for the case without a gain too: the new document replaces the old one, so its
        // section errors become the ones shown.
        EXPECT_EQ(controller.playlist(), c.completion);
        // With no saved source active, the document is filed under the fixed id
        // src_default_session.
        EXPECT_EQ(*controller.m_documentsBySource.find(c.sourceId.value_or("src_default_session")), c.completion);
        EXPECT_EQ(controller.playlist()->sectionErrors().size(), c.completion->sectionErrors().size());
        EXPECT_EQ(savedSourceVaultCalls(*rig.vault), c.expectedSaves);
        EXPECT_FALSE(controller.isSyncingCatalogFromServer());
    }
}

// Each case disturbs a completion whose fetch is under way. The late result must then be dropped:
// not shown, not kept for the source and not saved.
TEST(PlayerControllerCompletion, AnInterruptedOrFailedCompletionLeavesTheCatalogueAsShown) {
    struct Case {
        const char *name;
        std::function<void(ControllerRig &, PlayerControllerPeer &)> interrupt;
        bool expectedSyncing;
        int expectedNotifications; // after the interruption
    };
    // A completion that is no longer current leaves the syncing state alone, as it may belong to a
    // newer one; that is why two cases still report syncing at the end. Beginning an import clears
    // the state itself, before the late result arrives. A failed fetch is still the current
    // completion, so it clears the state and notifies once.
    const Case cases[] = {
        {"the active source changes", [](ControllerRig &, PlayerControllerPeer &c) { c.m_activeSourceId = "src_b"; },
         true, 0},
        {"an import begins", [](ControllerRig &, PlayerControllerPeer &c) { c._beginImportOperation(); }, false, 0},
        {"a second completion supersedes it",
         [](ControllerRig &, PlayerControllerPeer &c) { c.m_catalogSyncTracker.beginNext(); }, true, 0},
        {"the fetch fails",
         [](ControllerRig &rig, PlayerControllerPeer &) {
             // The call is already held when the failure is queued, so the failure takes effect
             // when the call is released.
             rig.xtream->script.failNext("fetchMissingCatalogSections",
                                         std::make_exception_ptr(std::runtime_error("connection reset")));
         },
         false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.xtream->completions.push(completed());
        PlayerControllerPeer &controller = showLiveOnly(rig, "src_a");
        const PlaylistDocumentPtr shown = controller.playlist();
        rig.xtream->script.hold("fetchMissingCatalogSections");
        QCoro::Task<bool> completing = controller.ensureActiveServerCatalogLoaded();
        c.interrupt(rig, controller);
        // Taken after the interruption, so notifications caused by the interruption itself are not
        // counted against the completion.
        const int before = rig.notifications();

        rig.xtream->script.release("fetchMissingCatalogSections");
        EXPECT_FALSE(runTask(std::move(completing)));
        EXPECT_EQ(controller.playlist(), shown);
        EXPECT_FALSE(controller.m_documentsBySource.contains("src_a"));
        EXPECT_EQ(controller.isSyncingCatalogFromServer(), c.expectedSyncing);
        EXPECT_EQ(controller.catalogSyncMessage().has_value(), c.expectedSyncing);
        EXPECT_EQ(rig.notifications(), before + c.expectedNotifications);
        // A failed background completion must not put an error in front of a library that is still
        // usable.
        EXPECT_FALSE(controller.playlistErrorTitle());
        EXPECT_TRUE(savedSourceVaultCalls(*rig.vault).isEmpty());
    }
}

TEST(PlayerControllerCompletion, WithoutAGapToFillTheSourceIsRefreshedInstead) {
    const PlaylistDocumentPtr whole = completed();
    // Holds one series and no live channels. A completion adds to a live library, so without live
    // channels the whole source is refreshed instead.
    const PlaylistDocumentPtr moviesOnly =
        DocumentBuilder().sourceType(PlaylistSourceType::xtreamCodes).series("s1", "Crime").build();
    // The benchmark has no server behind it: the call reports success and starts no work at all.
    PlaylistDocument::Fields synthetic;
    synthetic.sourceType = PlaylistSourceType::syntheticBenchmark;
    const auto benchmark = std::make_shared<const PlaylistDocument>(std::move(synthetic));
    struct Case {
        const char *name;
        PlaylistDocumentPtr shown;
        bool credentials;
        bool expected;
        QStringList expectedWork;
    };
    // With nothing loaded the refresh is a visible one, with silent=false; behind a library
    // already on display it is silent. The last case has neither an account nor a descriptor, so
    // the silent refresh is tried, finds nothing to run and returns false.
    const Case cases[] = {
        {"nothing loaded",
         nullptr,
         true,
         true,
         {"refreshCurrentSource(silent=false)", "_executeSourceDescriptor(xtream src_a, openHome=true, silent=false)"}},
        {"the synthetic benchmark", benchmark, true, true, {}},
        {"movies and series present",
         whole,
         true,
         true,
         {"refreshCurrentSource(silent=true)", "_executeSourceDescriptor(xtream src_a, openHome=false, silent=true)"}},
        {"no live channels",
         moviesOnly,
         true,
         true,
         {"refreshCurrentSource(silent=true)", "_executeSourceDescriptor(xtream src_a, openHome=false, silent=true)"}},
        {"no account anywhere", liveOnly(), false, false, {"refreshCurrentSource(silent=true)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = build(rig);
        if (c.credentials) {
            // The one descriptor serves two purposes: it holds the account that the completion
            // looks for and is also what the refresh runs.
            controller.m_activeSourceDescriptor = descriptor(ImportSourceKind::xtream, "src_a");
            controller.m_activeSourceDescriptor->credentials = loopbackCredentials();
        }
        if (c.shown) controller.applyPlaylistDocument(c.shown, false);
        EXPECT_EQ(runTask(controller.ensureActiveServerCatalogLoaded()), c.expected);
        EXPECT_EQ(refreshWork(rig), c.expectedWork);
        // The document on display stays until an import delivers another one, and here the
        // descriptor's run is only recorded.
        EXPECT_EQ(controller.playlist(), c.shown);
    }
}

// The secret lies where only getSourceSecretForEditing finds it, not in memory, so the completion
// has to wait for that read. If the active source changes during the wait, the account belongs to
// a source no longer shown and must not be used.
TEST(PlayerControllerCompletion, AnAccountFromTheSavedSecretIsUsedUnlessTheSourceChangedMeanwhile) {
    for (const bool switchWhileReading : {false, true}) {
        SCOPED_TRACE(switchWhileReading);
        ControllerRig rig;
        rig.xtream->completions.push(completed());
        PlayerControllerPeer &controller = showLiveOnly(rig, "src_a");
        controller.m_activeXtreamCredentials.reset();
        controller.secretsForEditing.emplace("src_a", xtreamSecret("src_a"));
        controller.seams.hold("getSourceSecretForEditing");
        QCoro::Task<bool> completing = controller.ensureActiveServerCatalogLoaded();
        // The completion is suspended in the held read at this point, so the switch falls between
        // the request for the secret and its answer.
        if (switchWhileReading) controller.m_activeSourceId = "src_b";
        controller.seams.release("getSourceSecretForEditing");

        EXPECT_EQ(runTask(std::move(completing)), !switchWhileReading);
        // After a switch neither the fetch nor the descriptor's hydration may happen, so the check
        // for a changed source has to come directly after the read and before both.
        EXPECT_EQ(rig.xtream->script.count("fetchMissingCatalogSections"), switchWhileReading ? 0 : 1);
        EXPECT_EQ(controller.seams.count("_hydrateActiveDescriptorFromRecordAndSecret"), switchWhileReading ? 0 : 1);
    }
}

} // namespace
} // namespace nimbral
