/*
 * Runs the player controller's imports from an address, a file, an Xtream sign-in and a retry
 * against scripted services, then checks the loading state, the saved record and secret, and the
 * error state. In most tests a ControllerRig is first loaded with results, failures or holds,
 * build() hands out the controller, runTask() drives the returned coroutine to its end, and the
 * assertions read the controller and the call logs of the services. Scripting has to come before
 * the import starts, because the coroutine runs at once up to its first wait. A held call must be
 * released before its task is awaited. Table-driven tests that need a controller build a new rig
 * for each case, so no source, error or notification count carries over.
 */
#include "application/player_controller.h"

#include "application/preference_keys.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::kGetPhpUrl;
using testing::kPlaylistPath;
using testing::kPlaylistUrl;
using testing::libraryDocument;
using testing::PlayerControllerPeer;
using testing::ProgressSteps;
using testing::runTask;
using testing::xtreamAccount;

// The form in which the controller shows the account's server: scheme, host and port, without
// path, user name or password. It is expected in progress texts, in the default playlist name and
// in lastXtreamServerUrl().
const QString kServerSummary = QStringLiteral("http://tv.example.test:8080");
// The counts depend on what libraryDocument() contains, for example the movies m1 and m2, so a
// change to that fixture has to be repeated here.
const QString kSavingText = QStringLiteral("Saving — Caching 3 channels, 2 movies & 1 series locally...");
// The steps the scripted services report during a load. The connecting, saving and ready steps
// around them come from the controller, so an expected list is these two with the controller's own
// before and after.
const ProgressSteps kServiceProgress = {{ImportPhase::fetchingContent, "Downloading playlist..."},
                                        {ImportPhase::processing, "Parsing playlist..."}};

// Joins phase and text into one string so that a whole sequence can be compared as a list. A
// missing text becomes "-", which keeps "ready: -" (no loading message left) apart from "ready:
// Library ready." (a callback with text).
QString step(ImportPhase phase, const std::optional<QString> &text) {
    return enumName(phase) + ": " + text.value_or("-");
}

// Returns a reference into the controller's own list, so it should be read before another import
// changes that list. With no active source the comparison with the empty optional matches no
// record, and the search ends in the failure below.
const SavedSourceRecord &activeRecord(const PlayerControllerPeer &controller) {
    static const SavedSourceRecord none = testing::storedRecord("src_none", SavedSourceKind::m3uUrl);
    for (const SavedSourceRecord &record : controller.m_savedSourceRecords)
        if (record.sourceId() == controller.activeSourceId()) return record;
    // This marks the test as failed without stopping it. The static placeholder gives the caller
    // something valid to read meanwhile, and being static it outlives the returned reference.
    ADD_FAILURE() << "no record for the active source";
    return none;
}

// Null when no source is active. Callers read through the pointer, so they first need a successful
// import that stored a secret.
const SavedSourceSecret *activeSecret(const PlayerControllerPeer &controller) {
    return controller.activeSourceId() ? controller.m_secretsBySource.find(*controller.activeSourceId()) : nullptr;
}

// ---------------------------------------------------------------- progress

TEST(PlayerControllerImports, ProgressReachesTheCallerAndTheLoadingStateInOrder) {
    // The last entry uses the same method as the first, loadPlaylistFromUrl(). Only the address
    // differs: one that carries a user name and password takes the Xtream path.
    enum class Entry { url, file, connect, autoDetected };
    struct Case {
        const char *name;
        Entry entry;
        bool remember;
        QStringList callbacks; // each also became the loading state, then the applied document shows "ready"
    };
    // The prefix for a recognised account is put before the service's texts and the final ready
    // text, but the saving text stays the same on every path that has one.
    const Case cases[] = {
        {"remembered address",
         Entry::url,
         true,
         {"connecting: Connecting to HTTP • tv.example.test (M3U)...", "fetchingContent: Downloading playlist...",
          "processing: Parsing playlist...", "saving: " + kSavingText, "ready: Library ready."}},
        {"file not remembered: no saving step",
         Entry::file,
         false,
         {"connecting: Validating local M3U playlist file...", "fetchingContent: Downloading playlist...",
          "processing: Parsing playlist...", "ready: Library ready."}},
        {"Xtream account",
         Entry::connect,
         true,
         {"connecting: Connecting to Xtream server " + kServerSummary + "...",
          "fetchingContent: Downloading playlist...", "processing: Parsing playlist...", "saving: " + kSavingText,
          "ready: Library ready."}},
        {"account recognised in an address",
         Entry::autoDetected,
         true,
         {"connecting: Xtream account detected — Validating " + kServerSummary + " via player_api.php...",
          "fetchingContent: Xtream account detected • Downloading playlist...",
          "processing: Xtream account detected • Parsing playlist...", "saving: " + kSavingText,
          "ready: Xtream account detected • Library ready."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // Both services are prepared in every case although each entry uses just one of them. The
        // switch below is then the only place where the cases differ.
        rig.playlistLoader->progress = kServiceProgress;
        rig.playlistLoader->results.push(libraryDocument());
        rig.xtream->progress["connectAndLoadLibrary"] = kServiceProgress;
        rig.xtream->libraries.push(libraryDocument(PlaylistSourceType::xtreamCodes));
        PlayerControllerPeer &controller = rig.build();
        QStringList loadingStates;
        // One entry is added per changed() signal, whatever caused it. A superfluous notification
        // during an import would therefore show up as an extra entry and fail the comparison.
        QObject::connect(&controller, &PlayerController::changed, [&] {
            loadingStates.append(step(controller.importPhase(), controller.playlistLoadingMessage()));
        });
        QStringList callbacks;
        const ImportProgress record = [&](ImportPhase phase, const QString &text) {
            callbacks.append(step(phase, text));
        };

        bool applied = false;
        // Each branch passes the same recorder and remember flag. Connecting names its callback
        // onPhaseProgress and returns a result object, so its success member is taken to get the
        // same bool as the others.
        switch (c.entry) {
        case Entry::url:
            applied = runTask(
                controller.loadPlaylistFromUrl(kPlaylistUrl, {.onProgress = record, .rememberOnDevice = c.remember}));
            break;
        case Entry::file:
            applied = runTask(
                controller.loadPlaylistFromFile(kPlaylistPath, {.onProgress = record, .rememberOnDevice = c.remember}));
            break;
        case Entry::connect:
            applied = runTask(controller.connectXtreamCodes(
                                  xtreamAccount(), {.onPhaseProgress = record, .rememberOnDevice = c.remember}))
                          .success;
            break;
        case Entry::autoDetected:
            applied = runTask(
                controller.loadPlaylistFromUrl(kGetPhpUrl, {.onProgress = record, .rememberOnDevice = c.remember}));
            break;
        }
        EXPECT_TRUE(applied);
        EXPECT_EQ(callbacks, c.callbacks);
        // The final callback has a text, but by then the document is applied and the loading
        // message is gone. For the file case, four callbacks become the first three states
        // followed by "ready: -".
        QStringList expectedStates = c.callbacks.mid(0, c.callbacks.size() - 1);
        expectedStates.append("ready: -");
        EXPECT_EQ(loadingStates, expectedStates);
        EXPECT_FALSE(controller.isPlaylistLoading());
    }
}

// A catalogue is applied first, so the phase is already ready when the silent import starts. The
// import has to leave that phase and the empty message alone while it runs, and mark itself
// through isBackgroundRefreshing() instead.
TEST(PlayerControllerImports, ASilentImportShowsNoLoadingStateAndOnlyTheBackgroundFlag) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.applyPlaylistDocument(libraryDocument(), true);
    rig.playlistLoader->progress = kServiceProgress;
    // Holding the load keeps the import suspended, which is what lets the flags be read halfway
    // through it.
    rig.playlistLoader->script.hold("loadFromUrl");
    QCoro::Task<bool> refreshing = controller.loadPlaylistFromUrl(kPlaylistUrl, {.silentBackground = true});
    EXPECT_TRUE(controller.isBackgroundRefreshing());
    EXPECT_FALSE(controller.isPlaylistLoading());
    EXPECT_EQ(controller.importPhase(), ImportPhase::ready);
    EXPECT_EQ(controller.playlistLoadingMessage(), std::nullopt);
    // The release must come first, as the awaited task cannot finish while its load is held.
    rig.playlistLoader->script.release("loadFromUrl");
    EXPECT_TRUE(runTask(std::move(refreshing)));
    EXPECT_FALSE(controller.isBackgroundRefreshing());
}

// Two imports overlap and the newer one owns the controller's state. The older one still reports
// to the callback it was given, returns false, and changes neither phase nor message.
TEST(PlayerControllerImports, ASupersededImportReportsOnlyToItsOwnCallback) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // Reported by the older load once it is released, that is, after the newer import has taken
    // over.
    rig.playlistLoader->lateProgress = {{ImportPhase::processing, "Parsing the old list..."}};
    rig.playlistLoader->script.hold("loadFromUrl");
    rig.playlistLoader->script.hold("loadFromFile");
    QStringList oldCallbacks;
    QCoro::Task<bool> old = controller.loadPlaylistFromUrl(
        kPlaylistUrl,
        {.onProgress = [&](ImportPhase phase, const QString &text) { oldCallbacks.append(step(phase, text)); }});
    // Starting this import is what supersedes the first; there is no explicit cancel.
    QCoro::Task<bool> newer = controller.loadPlaylistFromFile(kPlaylistPath);

    // The older load is released while the newer one is still held. In the other order the newer
    // import would have finished and the connecting phase could no longer show whether the late
    // step had overwritten it.
    rig.playlistLoader->script.release("loadFromUrl");
    EXPECT_FALSE(runTask(std::move(old)));
    EXPECT_EQ(oldCallbacks.last(), "processing: Parsing the old list...");
    EXPECT_EQ(controller.importPhase(), ImportPhase::connecting);
    EXPECT_EQ(controller.playlistLoadingMessage(), std::optional<QString>("Validating local M3U playlist file..."));
    rig.playlistLoader->script.release("loadFromFile");
    EXPECT_TRUE(runTask(std::move(newer)));
}

// ---------------------------------------------------------------- recognising an Xtream account

TEST(PlayerControllerImports, AnAccountInAGetPhpAddressIsImportedAsXtreamUnlessSwitchedOffOrIncomplete) {
    // Has a user name but no password, so it cannot form an account and has to be loaded as an
    // ordinary playlist.
    const QString withoutPassword = "http://tv.example.test:8080/get.php?username=alice&type=m3u_plus";
    struct Case {
        const char *name;
        QString address;
        bool allowDetect;
        bool asXtream;
    };
    const Case cases[] = {
        {"user name and password", kGetPhpUrl, true, true},
        {"spaces around the address", "  " + kGetPhpUrl + " ", true, true},
        {"recognition switched off", kGetPhpUrl, false, false},
        {"no password", withoutPassword, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // Only the Xtream service gets a queued library. The plain cases succeed with the result
        // the scripted loader gives when nothing is queued.
        rig.xtream->libraries.push(libraryDocument(PlaylistSourceType::xtreamCodes));
        PlayerControllerPeer &controller = rig.build();
        EXPECT_TRUE(runTask(controller.loadPlaylistFromUrl(c.address, {.allowXtreamAutoDetect = c.allowDetect})));

        // Exactly one service may be called. An address recognised as an account is not also
        // downloaded as a playlist, and a plain one causes no connection attempt.
        EXPECT_EQ(rig.xtream->script.count("connectAndLoadLibrary"), c.asXtream ? 1 : 0);
        EXPECT_EQ(rig.playlistLoader->script.count("loadFromUrl"), c.asXtream ? 0 : 1);
        const SavedSourceRecord &record = activeRecord(controller);
        EXPECT_EQ(record.kind(), c.asXtream ? SavedSourceKind::xtream : SavedSourceKind::m3uUrl);
        EXPECT_EQ(record.wasAutoDetectedXtream(), c.asXtream);
        // A fatal check, because the lines below dereference the pointer. It leaves the whole
        // test, so the remaining cases do not run after it fails.
        ASSERT_NE(activeSecret(controller), nullptr);
        // The address is kept for both kinds of source, not just for plain playlists, and without
        // surrounding spaces: the second case passes two in front and one behind, and none are
        // stored.
        EXPECT_EQ(activeSecret(controller)->remoteM3uUrl(), std::optional<QString>(text::trim(c.address)));
        ASSERT_TRUE(controller.activeSourceDescriptor());
        EXPECT_EQ(controller.activeSourceDescriptor()->wasAutoDetectedXtream, c.asXtream);
        if (!c.asXtream) continue;
        EXPECT_EQ(activeSecret(controller)->xtreamUsername(), std::optional<QString>("alice"));
        EXPECT_EQ(activeSecret(controller)->xtreamPassword(), std::optional<QString>("hunter22"));
        EXPECT_EQ(controller.activeXtreamCredentials(), std::optional<XtreamCredentials>(xtreamAccount()));
        EXPECT_EQ(controller.lastXtreamServerUrl(), std::optional<QString>(kServerSummary));
        EXPECT_EQ(controller.lastXtreamUsername(), std::optional<QString>("alice"));
        // Only a connect typed by the user prefills the next sign-in.
        EXPECT_FALSE(rig.store->contains(preference_keys::xtreamServerUrl));
    }
}

// With the fallback allowed, a failed sign-in is not an error for the caller. The same address
// goes to the playlist loader, the import returns true, and the source is saved as a plain
// playlist.
TEST(PlayerControllerImports, AFailedRecognitionFallsBackToAPlainPlaylistNamedAfterTheServerWhenAsked) {
    ControllerRig rig;
    rig.xtream->script.failNext("connectAndLoadLibrary",
                                std::make_exception_ptr(std::runtime_error("player_api.php said no")));
    rig.playlistLoader->results.push(libraryDocument());
    PlayerControllerPeer &controller = rig.build();
    EXPECT_TRUE(runTask(controller.loadPlaylistFromUrl(
        kGetPhpUrl, {.fallbackToM3uOnXtreamFailure = true, .xmltvUrl = "https://epg.example.test/guide.xml"})));

    // Comparing the complete call list also shows that the loader was called once and with the
    // address unchanged.
    EXPECT_EQ(rig.playlistLoader->script.calls(), QStringList{"loadFromUrl(" + kGetPhpUrl + ")"});
    // The caller gave no name, yet the loader receives one built from the server. A plain import
    // without a name passes none, as the naming test below checks.
    EXPECT_EQ(rig.playlistLoader->titles.back(), std::optional<QString>("Xtream (" + kServerSummary + ")"));
    const SavedSourceRecord &record = activeRecord(controller);
    EXPECT_EQ(record.kind(), SavedSourceKind::m3uUrl);
    EXPECT_EQ(record.playlistName(), "Xtream (" + kServerSummary + ")");
    EXPECT_EQ(activeSecret(controller)->xmltvUrl(), std::nullopt); // the fallback carries no guide address
    // Since the fallback has already been carried out, neither an error nor an offer to try the
    // address as a playlist may be left behind.
    EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
    EXPECT_EQ(controller.pendingM3uFallbackUrl(), std::nullopt);
}

// Without the fallback option the import fails, but the address and the source id given by the
// caller are kept so that a plain import can still be offered under the same id. Both belong to
// the error and disappear with it.
TEST(PlayerControllerImports, AFailedRecognitionWithoutFallbackOffersTheAddressUntilTheErrorIsDismissed) {
    ControllerRig rig;
    rig.xtream->script.failNext("connectAndLoadLibrary",
                                std::make_exception_ptr(std::runtime_error("player_api.php said no")));
    PlayerControllerPeer &controller = rig.build();
    EXPECT_FALSE(runTask(controller.loadPlaylistFromUrl(kGetPhpUrl, {.existingSourceId = "src_given"})));
    EXPECT_EQ(controller.pendingM3uFallbackUrl(), std::optional<QString>(kGetPhpUrl));
    EXPECT_EQ(controller.pendingM3uFallbackSourceId(), std::optional<QString>("src_given"));
    EXPECT_EQ(controller.playlistErrorTitle(), std::optional<QString>("Xtream API Validation Failed"));

    controller.clearPlaylistError();
    EXPECT_EQ(controller.pendingM3uFallbackUrl(), std::nullopt);
    EXPECT_EQ(controller.pendingM3uFallbackSourceId(), std::nullopt);
    // No catalogue was ever loaded, so dismissing the error leads back to idle and not to ready.
    EXPECT_EQ(controller.importPhase(), ImportPhase::idle);
}

// ---------------------------------------------------------------- names, ids and navigation

TEST(PlayerControllerImports, TheNameIsTheCallersElseTheLoadersTitleOrTheServers) {
    // Names are trimmed, and one that is blank after trimming counts as not given. What then takes
    // its place depends on the path: the title from the loaded document, or the server summary for
    // an account.
    struct Case {
        const char *name;
        bool xtream;
        std::optional<QString> given;
        QString resolved;
        std::optional<QString> pendingName;     // what a retry would pass again
        std::optional<QString> loaderTitleSeen; // M3U loads get a name only when one was given
    };
    // The blank case shows the difference between the last columns: three spaces become an empty
    // pending name, the loader is given no name at all, and the document's "Loaded title" wins.
    // For an account the default name is already in the pending descriptor, so a retry would pass
    // it again.
    const Case cases[] = {
        {"M3U with a name", false, " My List ", "My List", "My List", "My List"},
        {"M3U without a name: the loader's title", false, std::nullopt, "Loaded title", std::nullopt, std::nullopt},
        {"M3U with a blank name", false, "   ", "Loaded title", "", std::nullopt},
        {"Xtream without a name", true, std::nullopt, "Xtream (" + kServerSummary + ")",
         "Xtream (" + kServerSummary + ")", std::nullopt},
        {"Xtream with a name", true, " Family TV ", "Family TV", "Family TV", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.playlistLoader->results.push(libraryDocument());
        rig.xtream->libraries.push(libraryDocument(PlaylistSourceType::xtreamCodes));
        PlayerControllerPeer &controller = rig.build();
        if (c.xtream)
            EXPECT_TRUE(runTask(controller.connectXtreamCodes(xtreamAccount(), {.playlistName = c.given})).success);
        else
            EXPECT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl, {.playlistName = c.given})));

        // The resolved name has to agree in the shown document, the saved record and the active
        // descriptor, while the pending descriptor holds what was asked for.
        EXPECT_EQ(controller.playlist()->title(), c.resolved);
        EXPECT_EQ(activeRecord(controller).playlistName(), c.resolved);
        EXPECT_EQ(controller.activeSourceDescriptor()->playlistName, std::optional<QString>(c.resolved));
        EXPECT_EQ(controller.pendingSourceDescriptor()->playlistName, c.pendingName);
        // The Xtream path does not go through this loader, and back() needs at least one recorded
        // title.
        if (!c.xtream) {
            EXPECT_EQ(rig.playlistLoader->titles.back(), c.loaderTitleSeen);
        }
    }
}

// Three imports run on one controller: a source, the same source again, then another. Results are
// taken in the order they were queued, so the second import gets the document with the failed
// movie section.
TEST(PlayerControllerImports, ReloadingTheShownSourceKeepsNavigationAndMergesFailedSections) {
    ControllerRig rig;
    rig.playlistLoader->results.push(libraryDocument());
    // The same address again: its failed, empty movie section keeps the old movies.
    rig.playlistLoader->results.push(DocumentBuilder()
                                         .channel("c1", "News")
                                         .channel("c4", "News")
                                         .sectionError(ContentSection::movies, "Movies timed out")
                                         .build());
    rig.playlistLoader->results.push(libraryDocument());
    PlayerControllerPeer &controller = rig.build();
    // Home is kept closed here so that the next import can show whether a reload opens it.
    ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl, {.openHomeOnSuccess = false})));
    const QString firstId = *controller.activeSourceId();
    controller.selectCategory("News");
    controller.setSearchQuery("c");

    // The added spaces do not make this a new source: the id stays the same. The options are the
    // defaults, under which the last import of this test opens Home, yet a reload of the shown
    // source leaves it closed.
    ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(" " + kPlaylistUrl + " ")));
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>(firstId));
    EXPECT_EQ(controller.selectedLiveCategoryId(), "News");
    EXPECT_EQ(controller.liveSearchQuery(), "c");
    EXPECT_FALSE(controller.isHomeOpen());
    // Merging works per section. Movies failed and keep the old m1 and m2, whereas channels loaded
    // and are replaced as a whole by c1 and c4. The error remains listed even though old content
    // fills the gap.
    EXPECT_EQ(testing::idsOf(controller.playlist()->movies()), (QStringList{"m1", "m2"}));
    EXPECT_EQ(testing::idsOf(controller.playlist()->channels()), (QStringList{"c1", "c4"}));
    EXPECT_EQ(controller.playlist()->sectionErrors().size(), 1u);

    // A different address gets a new id, and everything tied to the previous source is reset:
    // category, search text and Home.
    ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl("http://other.example.test/list.m3u")));
    EXPECT_NE(controller.activeSourceId(), std::optional<QString>(firstId));
    EXPECT_EQ(controller.selectedLiveCategoryId(), "__all__");
    EXPECT_EQ(controller.liveSearchQuery(), "");
    EXPECT_TRUE(controller.isHomeOpen());
}

// Tells apart two things a successful connect leaves behind: the server address in the key-value
// store, skipped for local servers, and the last-used values in the controller, set in every case.
TEST(PlayerControllerImports, AnXtreamServerPrefillsTheNextSignInUnlessItIsLocal) {
    struct Case {
        const char *name;
        QString server;
        bool stored;
        bool storeFails;
    };
    const Case cases[] = {
        {"a provider", kServerSummary, true, false},
        {"127.0.0.1", "http://127.0.0.1:9", false, false},
        {"localhost", "http://localhost:9/panel", false, false},
        {"a failing store is ignored", kServerSummary, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // Only writes of this one key fail. The connect must still succeed, so storing the address
        // is a convenience that cannot break an import.
        if (c.storeFails) rig.store->failWritesOf(preference_keys::xtreamServerUrl);
        PlayerControllerPeer &controller = rig.build();
        XtreamCredentials account = xtreamAccount();
        account.serverUrl = c.server;
        account.preferredFormat = XtreamStreamFormat::hls;
        EXPECT_TRUE(runTask(controller.connectXtreamCodes(account)).success);
        // The address is stored as given, while the controller exposes the host summary. The
        // expected summary is computed from the account because the server differs between cases.
        EXPECT_EQ(rig.store->value(preference_keys::xtreamServerUrl),
                  c.stored ? std::optional<testing::MemoryKeyValueStore::Value>(c.server) : std::nullopt);
        EXPECT_EQ(controller.lastXtreamServerUrl(), std::optional<QString>(account.serverHostSummary()));
        EXPECT_EQ(controller.lastXtreamUsername(), std::optional<QString>("alice"));
        EXPECT_EQ(controller.lastXtreamStreamFormat(), XtreamStreamFormat::hls);
    }
}

// ---------------------------------------------------------------- cancel, dismiss, retry

TEST(PlayerControllerImports, CancellingEndsTheLoadingStateOnceAndTheImportQuietly) {
    // Cancelling has to end the visible state at once, although the service call itself is still
    // held. The phase afterwards depends only on whether a catalogue is shown, and a silent
    // import, having shown no loading state, causes no notification.
    struct Case {
        const char *name;
        bool silent;
        bool catalogueShown;
        ImportPhase phase;
        int notifications;
    };
    const Case cases[] = {
        {"foreground over a catalogue", false, true, ImportPhase::ready, 1},
        {"foreground with nothing loaded", false, false, ImportPhase::idle, 1},
        {"only a silent import", true, true, ImportPhase::ready, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        const PlaylistDocumentPtr shown = libraryDocument();
        if (c.catalogueShown) controller.applyPlaylistDocument(shown, true);
        rig.playlistLoader->script.hold("loadFromUrl");
        QCoro::Task<bool> loading = controller.loadPlaylistFromUrl(kPlaylistUrl, {.silentBackground = c.silent});
        // Counted after the import has started, so that its own notifications are left out of the
        // difference.
        const int before = rig.notifications();

        controller.cancelPlaylistLoad();
        EXPECT_EQ(rig.notifications() - before, c.notifications);
        EXPECT_FALSE(controller.isPlaylistLoading());
        EXPECT_FALSE(controller.isBackgroundRefreshing());
        EXPECT_EQ(controller.playlistLoadingMessage(), std::nullopt);
        EXPECT_EQ(controller.importPhase(), c.phase);

        // The service now delivers a result for an import that no longer counts. It has to return
        // false without notifying again, setting an error or replacing the document.
        rig.playlistLoader->script.release("loadFromUrl");
        EXPECT_FALSE(runTask(std::move(loading)));
        EXPECT_EQ(rig.notifications() - before, c.notifications);
        EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
        // Compares pointers, not contents: the very document applied before the import must still
        // be shown.
        EXPECT_EQ(controller.playlist(), c.catalogueShown ? shown : nullptr);
    }
}

// Dismissing clears the title, the message and the background banner together under a single
// notification. With none of them set it does nothing, which the untouched controller checks
// first.
TEST(PlayerControllerImports, DismissingAnErrorNotifiesOnlyWhenThereWasOne) {
    ControllerRig untouched;
    untouched.build().clearPlaylistError();
    EXPECT_EQ(untouched.notifications(), 0);

    struct Case {
        const char *name;
        bool catalogueShown;
        bool silentFailure;  // leaves only the banner text
        bool loadingAfterIt; // a foreground import is loading when the error is dismissed
        ImportPhase phase;
    };
    const Case cases[] = {
        {"an error with nothing loaded", false, false, false, ImportPhase::idle},
        {"an error over a catalogue", true, false, false, ImportPhase::ready},
        {"a banner while an import loads keeps its phase", true, true, true, ImportPhase::connecting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The failing import refreshes the catalogue shown: another source's failure leaves no banner.
        if (c.catalogueShown) {
            controller.applyPlaylistDocument(libraryDocument(), true);
            // Set directly because the document was applied without an import. The failing import
            // below passes the same id, which makes it a refresh of the shown source.
            controller.m_loadedSourceId = QStringLiteral("src_shown");
        }
        rig.playlistLoader->script.failNext("loadFromUrl", std::make_exception_ptr(std::runtime_error("reset")));
        EXPECT_FALSE(runTask(controller.loadPlaylistFromUrl(
            kPlaylistUrl,
            {.existingSourceId = c.catalogueShown ? std::optional<QString>(QStringLiteral("src_shown")) : std::nullopt,
             .silentBackground = c.silentFailure})));
        // Filled only in the case where another import is running when the error is dismissed.
        std::optional<QCoro::Task<bool>> loading;
        if (c.loadingAfterIt) {
            rig.playlistLoader->script.hold("loadFromFile");
            loading.emplace(controller.loadPlaylistFromFile(kPlaylistPath));
        }
        // Taken after the failure and the start of the second import, so only the dismissal is
        // counted.
        const int before = rig.notifications();

        controller.clearPlaylistError();
        EXPECT_EQ(rig.notifications() - before, 1);
        EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
        EXPECT_EQ(controller.playlistErrorMessage(), std::nullopt);
        EXPECT_EQ(controller.backgroundRefreshError(), std::nullopt);
        // When nothing is loading, the phase falls back to ready or idle depending on the
        // catalogue. During a foreground import it belongs to that import and must stay at
        // connecting.
        EXPECT_EQ(controller.importPhase(), c.phase);
        // Letting the held import finish proves that dismissing an error did not cancel it, and
        // ends the coroutine while the rig it uses still exists.
        if (loading) {
            rig.playlistLoader->script.release("loadFromFile");
            EXPECT_TRUE(runTask(std::move(*loading)));
        }
    }
}

// Before any attempt there is nothing to repeat: retrying returns false, calls no service and
// sends no notification. After a failure it repeats the address together with the name and id of
// that attempt.
TEST(PlayerControllerImports, RetryRunsTheLastAttemptAgainUnderItsOwnIdAndName) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    EXPECT_FALSE(runTask(controller.retryLastImport()));
    EXPECT_TRUE(rig.journal().isEmpty());
    EXPECT_EQ(rig.notifications(), 0);

    rig.playlistLoader->script.failNext("loadFromUrl", std::make_exception_ptr(std::runtime_error("reset by peer")));
    EXPECT_FALSE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl, {.playlistName = "Evening"})));
    // Even a failed import has been given an id, kept in the pending descriptor. It is copied
    // before the retry so that the result can be compared with the first attempt and not with
    // whatever the retry left there.
    const QString attemptedId = controller.pendingSourceDescriptor()->existingSourceId;
    rig.playlistLoader->results.push(libraryDocument());
    EXPECT_TRUE(runTask(controller.retryLastImport()));

    EXPECT_EQ(rig.playlistLoader->script.calls(),
              (QStringList{"loadFromUrl(" + kPlaylistUrl + ")", "loadFromUrl(" + kPlaylistUrl + ")"}));
    // The same id means that a retry continues the attempted source and does not create a second
    // one.
    EXPECT_EQ(controller.activeSourceId(), std::optional<QString>(attemptedId));
    EXPECT_EQ(controller.playlist()->title(), "Evening");
    EXPECT_EQ(controller.playlistErrorTitle(), std::nullopt);
}

// ---------------------------------------------------------------- the loader's own failures

TEST(PlayerControllerImports, TheLoadersFailuresForBadInputReachTheErrorUnchanged) {
    // Here the real loader replaces the scripted one, so the texts checked are its own. The
    // controller is built by hand from the rig's dependencies, with the loader swapped before they
    // are moved in. It is declared last and therefore destroyed before the loader and parser.
    QTemporaryDir folder;
    ControllerRig rig;
    const M3uParser parser;
    const PlaylistLoader loader(parser, rig.logger);
    ControllerDependencies dependencies = rig.dependencies();
    dependencies.playlistLoader = std::make_shared<PlaylistLoaderAdapter>(loader);
    PlayerControllerPeer controller(rig.logger, rig.engine, std::move(dependencies));

    EXPECT_FALSE(runTask(controller.loadPlaylistFromUrl("ftp://tv.example.test/list.m3u")));
    EXPECT_EQ(controller.playlistErrorTitle(), std::optional<QString>("Invalid Playlist URL"));
    // The expected text is asked from the validator itself. Rewording it there does not break this
    // test, but altering it on the way to the error would.
    EXPECT_EQ(controller.playlistErrorMessage(),
              UrlSanitizer::validateHttpUrl(u"ftp://tv.example.test/list.m3u").errorMessage);
    EXPECT_EQ(controller.importPhase(), ImportPhase::failed);

    // The temporary folder is new and empty, so this path is certain not to exist.
    EXPECT_FALSE(runTask(controller.loadPlaylistFromFile(folder.path() + "/missing.m3u")));
    EXPECT_EQ(controller.playlistErrorTitle(), std::optional<QString>("File Not Found"));
    EXPECT_EQ(controller.playlistErrorMessage(),
              std::optional<QString>("The selected playlist file does not exist on disk."));
    EXPECT_EQ(controller.playlist(), nullptr);
    // Neither failed import may have touched the vault, not even to read from it.
    EXPECT_TRUE(rig.vault->script.calls().isEmpty());
}

// ---------------------------------------------------------------- guide addresses

TEST(PlayerControllerImports, OnlyAWebAddressDetectedInAPlaylistCanBecomeItsGuide) {
    // Calls the static check directly, so no controller is needed. Only http and https addresses
    // found in a playlist are accepted, and they come back trimmed; anything else gives no value,
    // the same as a playlist that names no guide.
    struct Case {
        const char *name;
        std::optional<QString> detected;
        std::optional<QString> accepted;
    };
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"a device path", "/dev/zero", std::nullopt},
        {"a file address", "file:///home/user/guide.xml", std::nullopt},
        {"https, trimmed", " https://epg.example.test/guide.xml.gz ", "https://epg.example.test/guide.xml.gz"},
        {"http", "http://epg.example.test/guide.xml", "http://epg.example.test/guide.xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentBuilder builder;
        if (c.detected) builder.detectedXmltvUrl(*c.detected);
        EXPECT_EQ(PlayerControllerPeer::_acceptedDetectedXmltvUrl(*builder.build()), c.accepted);
    }
}

// Shows the order in which the guide is chosen. A blank argument counts as none: with "  " given
// and a saved address present, the saved one is used and the detected one ignored.
TEST(PlayerControllerImports, AnM3uGuideIsTheGivenOneElseTheSavedOneElseAnAcceptedDetectedOne) {
    const QString given = "https://given.example.test/guide.xml";
    const QString saved = "https://saved.example.test/guide.xml";
    const QString detected = "https://detected.example.test/guide.xml";
    struct Case {
        const char *name;
        std::optional<QString> argument;
        std::optional<QString> savedGuide;
        std::optional<QString> detectedGuide;
        std::optional<QString> guide;
        std::optional<QString> summary;
    };
    const Case cases[] = {
        {"the argument, trimmed", " " + given + " ", saved, detected, given, "HTTPS • given.example.test"},
        {"a blank argument: the saved one", "  ", saved, detected, saved, "HTTPS • saved.example.test"},
        {"the detected one", std::nullopt, std::nullopt, detected, detected, "HTTPS • detected.example.test"},
        {"a detected device path is no guide", std::nullopt, std::nullopt, "/dev/zero", std::nullopt, std::nullopt},
        {"a detected file address is no guide", std::nullopt, std::nullopt, "file:///tmp/guide.xml", std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        DocumentBuilder loaded = DocumentBuilder().channel("c1", "News");
        if (c.detectedGuide) loaded.detectedXmltvUrl(*c.detectedGuide);
        rig.playlistLoader->results.push(loaded.build());
        PlayerControllerPeer &controller = rig.build();
        // A source for the same playlist is planted with its secret, as if saved earlier, so that
        // the import updates it and finds its guide address.
        const SavedSourceRecord record = testing::storedRecord("src_saved", SavedSourceKind::m3uUrl);
        controller.m_savedSourceRecords.push_back(record);
        controller.m_secretsBySource.insertOrAssign("src_saved", testing::savedSecret(record, c.savedGuide));

        ASSERT_TRUE(runTask(controller.loadPlaylistFromUrl(kPlaylistUrl, {.xmltvUrl = c.argument})));
        // Must hold for the rest to mean anything: had the import created a new source, the saved
        // guide would have played no part.
        ASSERT_EQ(controller.activeSourceId(), std::optional<QString>("src_saved"));
        EXPECT_EQ(activeSecret(controller)->xmltvUrl(), c.guide);
        // The record holds only the scheme and host of the guide, while the complete address is
        // kept in the secret.
        EXPECT_EQ(activeRecord(controller).sanitizedXmltvSummary(), c.summary);
    }
}

// The connect is given no guide address, so the one in the saved secret must survive the new
// import. The unchanged creation time shows that the existing record was updated and not replaced
// by a new one.
TEST(PlayerControllerImports, ARefreshOfAnXtreamSourceKeepsTheGuideSetForIt) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    const SavedSourceRecord record = testing::storedRecord("src_account", SavedSourceKind::xtream);
    controller.m_savedSourceRecords.push_back(record);
    controller.m_secretsBySource.insertOrAssign(
        "src_account", testing::savedSecret(record, QString("https://epg.example.test/guide.xml")));
    ASSERT_TRUE(runTask(controller.connectXtreamCodes(xtreamAccount())).success);
    ASSERT_EQ(controller.activeSourceId(), std::optional<QString>("src_account"));
    EXPECT_EQ(activeSecret(controller)->xmltvUrl(), std::optional<QString>("https://epg.example.test/guide.xml"));
    EXPECT_EQ(activeRecord(controller).sanitizedXmltvSummary(), std::optional<QString>("HTTPS • epg.example.test"));
    EXPECT_EQ(activeRecord(controller).createdAt(), record.createdAt());
}

} // namespace
} // namespace nimbral
