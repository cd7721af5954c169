/*
 * Runs a player controller through start-up, preference loading, preference updates, language
 * choice and the diagnostics switch, and checks what it does to the engine, the key-value store,
 * the vault and its listeners. A test first puts data into the rig's store or preferences file,
 * then builds the controller, completes a coroutine with runTask, and reads back recorded calls,
 * notification counts and state. Calls are recorded as text with their arguments, such as
 * setVolume(30), so comparing lists checks order and values together. Steps of the controller
 * itself are recorded as seams, which a test can also hold and release to look at the state in the
 * middle of a run.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "domain/models/parental_pin.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::MemoryKeyValueStore;
using testing::PlayerControllerPeer;
using testing::runTask;
namespace keys = preference_keys;

// Builds the stored text of the activities map, with one member per source id. The pair {"src_a",
// "a1"} gives favourite channel a1 and recent channel a1_recent, so a test can tell from either
// list whose activity was taken. The members come from SourceUserActivity::toJson, which keeps
// this input in step with the real layout. A source id passed twice would keep its last pair.
QString activityJson(std::initializer_list<std::pair<const char *, const char *>> favoritesBySource) {
    json::Json object = json::Json::object();
    for (const auto &[sourceId, favorite] : favoritesBySource) {
        SourceUserActivity::Fields fields;
        fields.sourceId = sourceId;
        fields.favoriteChannelIds.insert(favorite);
        fields.recentChannelIds = {QString(favorite) + "_recent"};
        object[sourceId] = SourceUserActivity(std::move(fields)).toJson();
    }
    return QString::fromUtf8(json::dump(object));
}

// Starts from default fields on each call, not from what a controller currently holds. A later
// update built with this therefore puts everything the callback leaves alone back to its default,
// which counts as a change if an earlier update had set it.
PlaybackPreferences preferencesWith(const std::function<void(PlaybackPreferences::Fields &)> &change) {
    PlaybackPreferences::Fields fields;
    change(fields);
    return PlaybackPreferences(std::move(fields));
}

// ---------------------------------------------------------------- initialize

TEST(PlayerControllerInitialize, RunsTheStartUpStepsInOrder) {
    // Both launch modes share the first eleven steps; asking for the sync adds three more at the
    // end.
    for (const bool restoreAndSync : {false, true}) {
        SCOPED_TRACE(restoreAndSync);
        ControllerRig rig;
        // The volume comes from the key-value store, while hardware decoding and subtitle size
        // come from the vault's file. The expected engine calls below therefore show that both
        // places were read. The size 31 differs from the default of 24, so a default cannot pass
        // for the saved value.
        rig.store->put(keys::volume, 30.0);
        testing::writeFileBytes(rig.vault->preferencesFile(),
                                R"({"hardwareAccelerationEnabled":false,"subtitleFontSize":31.0})");
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.initialize(restoreAndSync));

        // The saved volume and the decoding choice reach the engine before its initialize, the
        // subtitle size after it. The restore must follow the engine, and the companion identity
        // must follow the restore. The name loadIndex appears twice because the read-ahead and the
        // restore both look at the index.
        QStringList expected = {"loadPlaybackPreferences",
                                "setVolume(30)",
                                "loadIndex", // the library cache is read ahead while the engine starts
                                "setHardwareAccelerationEnabled(false)",
                                "initialize",
                                "setSubtitleFontSize(31)",
                                restoreAndSync ? "_restoreRememberedSourcesOnLaunch(true)"
                                               : "_restoreRememberedSourcesOnLaunch(false)",
                                "loadIndex",                 // the restore finds no remembered source
                                "findMendableReadFailure()", // nor an index this user may not read
                                "_loadLocalCompanionIdentityOnLaunch",
                                "loadOrCreateIdentity"};
        // The sync registers and asks the portal, which the rig leaves unanswered: it ends offline.
        if (restoreAndSync)
            expected.append({"reloadCompanionAndPlaylists(true)",
                             "bootstrapDevice(ZIV-AAAA-BBBB-CCCC, Windows Desktop Player)",
                             "syncDeviceAndPlaylists(ZIV-AAAA-BBBB-CCCC)"});
        // The engine's volume snapshot passes the track-preference seam too; the order of the steps is the point.
        QStringList steps = rig.journal();
        // Dropping the entries by their exact text keeps the comparison independent of when the
        // snapshot arrives. A call with other arguments would stay in the list and fail the test.
        steps.removeAll("_applyPreferencesToActiveTracks(false, false)");
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(controller.pendingLaunchRestore(), nullptr);
    }
}

TEST(PlayerControllerInitialize, HoldsTheRestoreAsPendingWhileItRuns) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The hold has to be in place before initialize is called: a QCoro task starts running at the
    // call, so the next line already carries the controller up to this seam.
    controller.seams.hold("_restoreRememberedSourcesOnLaunch");
    QCoro::Task<> starting = controller.initialize(false);

    ASSERT_EQ(controller.seams.waiting("_restoreRememberedSourcesOnLaunch"), 1);
    // Keeps its own handle on the pending restore, because the controller drops its one at the end
    // and the handle is asked again after that.
    const auto pending = controller.pendingLaunchRestore();
    ASSERT_NE(pending, nullptr);
    EXPECT_FALSE(pending->isFinished());
    // The identity step must wait for the restore, so it has not been reached while the seam is
    // held.
    EXPECT_EQ(controller.seams.count("_loadLocalCompanionIdentityOnLaunch"), 0);

    // The release lets the restore go on, and runTask then carries the rest of initialize to its
    // end. Only after that is the handle finished and the controller's pointer cleared.
    controller.seams.release("_restoreRememberedSourcesOnLaunch");
    runTask(std::move(starting));
    EXPECT_TRUE(pending->isFinished());
    EXPECT_EQ(controller.pendingLaunchRestore(), nullptr);
    EXPECT_EQ(controller.seams.count("_loadLocalCompanionIdentityOnLaunch"), 1);
}

TEST(PlayerControllerInitialize, CompletesWithoutWaitingForTheCompanionSync) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // This seam is never released. If initialize awaited the sync, runTask could not complete;
    // that it returns while one call is still waiting shows that the sync runs on its own.
    controller.seams.hold("reloadCompanionAndPlaylists");
    runTask(controller.initialize(true));
    EXPECT_EQ(controller.seams.callsOf("reloadCompanionAndPlaylists"),
              QStringList{"reloadCompanionAndPlaylists(true)"});
    EXPECT_EQ(controller.seams.waiting("reloadCompanionAndPlaylists"), 1);
}

TEST(PlayerControllerInitialize, AnEngineFailureEndsItBeforeTheRestore) {
    // The three engine steps between the preference load and the restore fail in turn, with a
    // fresh rig for each, so one failure cannot influence the next.
    const char *steps[] = {"setHardwareAccelerationEnabled", "initialize", "setSubtitleFontSize"};
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.engine.script.failNext(step, std::make_exception_ptr(std::runtime_error("libmpv is missing")));
        // The sync is asked for on purpose: with false, the missing reload below would prove
        // nothing. The engine's exception must reach the caller, and none of the three later steps
        // may have started.
        EXPECT_THROW(runTask(controller.initialize(true)), std::runtime_error);
        EXPECT_EQ(controller.seams.count("_restoreRememberedSourcesOnLaunch"), 0);
        EXPECT_EQ(controller.seams.count("_loadLocalCompanionIdentityOnLaunch"), 0);
        EXPECT_EQ(controller.seams.count("reloadCompanionAndPlaylists"), 0);
    }
}

// ---------------------------------------------------------------- _loadPreferences

TEST(PlayerControllerLoadPreferences, ReadsTheKeysInOrderAndStopsAtTheFirstFailure) {
    // The order of this list is part of the contract, since the cases compare the recorded reads
    // with a prefix of it. Adding or moving a read in the load means changing this list and the
    // keysRead numbers.
    const QStringList allKeys = {keys::userActivityBySource, keys::favoriteChannelIds, keys::volume,
                                 keys::xtreamServerUrl, keys::uiLanguageCode};
    struct Case {
        const char *name;
        std::function<void(MemoryKeyValueStore &)> arrange;
        // Counts the key whose read or value ended the load as well. A failure at the third key
        // therefore gives 3, not 2.
        qsizetype keysRead; // a prefix of allKeys
        QStringList engineCalls;
        std::function<void(PlayerControllerPeer &)> check;
    };
    const Case cases[] = {
        {"first run: nothing stored",
         [](MemoryKeyValueStore &) {},
         5,
         {},
         [](PlayerControllerPeer &c) {
             // With nothing stored, the load still asks for all five keys and leaves the defaults
             // in place. The language code stays unset while the locale is English, so the two
             // have to be checked separately.
             EXPECT_EQ(c.playbackPreferences().fields().subtitleFontSize, 24.0);
             EXPECT_TRUE(c.userActivityBySource().empty());
             EXPECT_TRUE(c.favoriteChannelIds().empty());
             EXPECT_EQ(c.userActivityRevision(), 0);
             EXPECT_EQ(c.uiLanguageCode(), std::nullopt);
             EXPECT_EQ(c.uiLocale(), QLocale("en"));
             EXPECT_EQ(c.lastXtreamServerUrl(), std::nullopt);
         }},
        {"older favourites without a default-session activity",
         [](MemoryKeyValueStore &s) {
             // The map holds another source but no default session, which is the condition for
             // taking over the older favourites list.
             s.put(keys::userActivityBySource, activityJson({{"src_other", "x"}}));
             s.put(keys::favoriteChannelIds, QStringList{"ch_2", "ch_1"});
         },
         5,
         {},
         [](PlayerControllerPeer &c) {
             // The order ch_2, ch_1 is that of the stored list; sorting would turn it round.
             EXPECT_EQ(c.favoriteChannelIds().keys(), (std::vector<QString>{"ch_2", "ch_1"}));
             const SourceUserActivity *defaults = c.userActivityBySource().find("src_default_session");
             ASSERT_NE(defaults, nullptr);
             // The older list also becomes a new activity for the default session, with its other
             // lists empty. Together with src_other the map then has two entries.
             EXPECT_EQ(defaults->favoriteChannelIds().keys(), (std::vector<QString>{"ch_2", "ch_1"}));
             EXPECT_TRUE(defaults->recentChannelIds().isEmpty());
             EXPECT_TRUE(defaults->favoriteMovieIds().empty());
             EXPECT_TRUE(c.recentChannelIds().isEmpty());
             EXPECT_EQ(c.userActivityBySource().size(), 2u);
         }},
        {"older favourites beside a default-session activity are ignored",
         [](MemoryKeyValueStore &s) {
             s.put(keys::userActivityBySource, activityJson({{"src_default_session", "kept"}}));
             // The older key is still read, hence five reads, but its list loses to the activity
             // that the default session already has.
             s.put(keys::favoriteChannelIds, QStringList{"legacy"});
         },
         5,
         {},
         [](PlayerControllerPeer &c) {
             EXPECT_EQ(c.favoriteChannelIds().keys(), std::vector<QString>{"kept"});
             EXPECT_EQ(c.recentChannelIds(), QStringList{"kept_recent"});
             // Taking over the stored activity moves the revision from 0, as on a first run, to 1.
             EXPECT_EQ(c.userActivityRevision(), 1);
         }},
        {"the default session's activity becomes the working one, others only fill the map",
         [](MemoryKeyValueStore &s) {
             // src_a comes first on purpose: the position in the map must not decide which
             // activity becomes the working one.
             s.put(keys::userActivityBySource, activityJson({{"src_a", "a1"}, {"src_default_session", "d1"}}));
         },
         5,
         {},
         [](PlayerControllerPeer &c) {
             EXPECT_EQ(c.favoriteChannelIds().keys(), std::vector<QString>{"d1"});
             ASSERT_NE(c.userActivityBySource().find("src_a"), nullptr);
             EXPECT_EQ(c.userActivityBySource().find("src_a")->favoriteChannelIds().keys(), std::vector<QString>{"a1"});
             EXPECT_EQ(c.seams.count("_invalidateContinueWatchingCache"), 1);
         }},
        {"members that are no objects are skipped",
         [](MemoryKeyValueStore &s) {
             // The array under src_a is passed over without ending the load. The object under
             // src_b has no source id of its own, so the id checked below has to come from the
             // member's name.
             s.put(keys::userActivityBySource, R"({"src_a":[1],"src_b":{"favoriteChannelIds":["b"]}})");
         },
         5,
         {},
         [](PlayerControllerPeer &c) {
             EXPECT_EQ(c.userActivityBySource().find("src_a"), nullptr);
             ASSERT_NE(c.userActivityBySource().find("src_b"), nullptr);
             EXPECT_EQ(c.userActivityBySource().find("src_b")->sourceId(), u"src_b");
             // The favourites of src_b fill the map but not the working set, because src_b is not
             // the source in use.
             EXPECT_TRUE(c.favoriteChannelIds().empty());
         }},
        {"JSON that is no object gives no activities and the load goes on",
         [](MemoryKeyValueStore &s) {
             // This text parses but has the wrong shape, which counts as having no activities. The
             // saved volume shows that later keys are still applied, unlike with text that does
             // not parse.
             s.put(keys::userActivityBySource, "[1, 2]");
             s.put(keys::volume, 50.0);
         },
         5,
         {"setVolume(50)"},
         [](PlayerControllerPeer &c) { EXPECT_TRUE(c.userActivityBySource().empty()); }},
        {"blank activity text is skipped",
         [](MemoryKeyValueStore &s) {
             // Blank text is not valid JSON, so it must be caught before parsing. Otherwise the
             // load would end at the first key and the server address below would not be picked
             // up.
             s.put(keys::userActivityBySource, "  \n ");
             s.put(keys::xtreamServerUrl, "http://provider.test:8080");
         },
         5,
         {},
         [](PlayerControllerPeer &c) {
             EXPECT_EQ(c.lastXtreamServerUrl(), std::optional<QString>("http://provider.test:8080"));
         }},
        {"a volume of 140 sets 100",
         [](MemoryKeyValueStore &s) { s.put(keys::volume, 140.0); },
         5,
         {"setVolume(100)"},
         [](PlayerControllerPeer &) {}},
        {"a saved Portuguese code with a region",
         [](MemoryKeyValueStore &s) { s.put(keys::uiLanguageCode, "pt-BR"); },
         5,
         {},
         [](PlayerControllerPeer &c) {
             // The region is cut off for the code and the locale alike, so pt-BR is kept as pt.
             EXPECT_EQ(c.uiLanguageCode(), std::optional<QString>("pt"));
             EXPECT_EQ(c.uiLocale(), QLocale("pt"));
         }},
        {"an unsupported saved code leaves the platform's choice",
         [](MemoryKeyValueStore &s) { s.put(keys::uiLanguageCode, "ja"); },
         5,
         {},
         [](PlayerControllerPeer &c) {
             // Having no match for the saved code is not a failure: all five keys count as read,
             // and neither the code nor the locale changes.
             EXPECT_EQ(c.uiLanguageCode(), std::nullopt);
             EXPECT_EQ(c.uiLocale(), QLocale("en"));
         }},
        {"an empty server summary leaves none",
         [](MemoryKeyValueStore &s) { s.put(keys::xtreamServerUrl, ""); },
         5,
         {},
         [](PlayerControllerPeer &c) { EXPECT_EQ(c.lastXtreamServerUrl(), std::nullopt); }},
        {"activity text that is no JSON ends the load there",
         [](MemoryKeyValueStore &s) {
             // The parse failure ends the load after one read. The volume of 50 and the code de
             // are stored to show that they are not reached: there is no setVolume call and no
             // language code.
             s.put(keys::userActivityBySource, "{not json");
             s.put(keys::volume, 50.0);
             s.put(keys::uiLanguageCode, "de");
         },
         1,
         {},
         [](PlayerControllerPeer &c) {
             EXPECT_TRUE(c.userActivityBySource().empty());
             EXPECT_EQ(c.uiLanguageCode(), std::nullopt);
         }},
        {"a value of the wrong type ends the load there",
         [](MemoryKeyValueStore &s) {
             // The key holds text where a number is expected. The read itself succeeds and counts
             // as the third; the load then stops before the server address.
             s.put(keys::volume, QString("loud"));
             s.put(keys::xtreamServerUrl, "http://provider.test");
         },
         3,
         {},
         [](PlayerControllerPeer &c) { EXPECT_EQ(c.lastXtreamServerUrl(), std::nullopt); }},
        {"a failed read ends the load there",
         [](MemoryKeyValueStore &s) {
             s.put(keys::volume, 20.0);
             // The failing read is recorded too, which makes four. The volume, read just before
             // it, has already gone to the engine as setVolume(20), while the language after it is
             // left alone.
             s.failReadsOf(keys::xtreamServerUrl);
             s.put(keys::uiLanguageCode, "fr");
         },
         4,
         {"setVolume(20)"},
         [](PlayerControllerPeer &c) {
             EXPECT_EQ(c.uiLanguageCode(), std::nullopt);
             EXPECT_EQ(c.uiLocale(), QLocale("en"));
         }},
        {"what was applied before a failure stays",
         [](MemoryKeyValueStore &s) {
             // The map is filled right after the first read, but the working favourites are set
             // only after the second. With the second read failing, d1 is in the map and not among
             // the current favourites.
             s.put(keys::userActivityBySource, activityJson({{"src_default_session", "d1"}}));
             s.failReadsOf(keys::favoriteChannelIds);
         },
         2,
         {},
         [](PlayerControllerPeer &c) {
             EXPECT_NE(c.userActivityBySource().find("src_default_session"), nullptr);
             EXPECT_TRUE(c.favoriteChannelIds().empty()); // applying came after the failed read
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // The store has to be filled before the load runs, and the failures that a case asks for
        // are armed here as well.
        c.arrange(*rig.store);
        PlayerControllerPeer &controller = rig.build();
        // No case expects an exception: where a value or a read fails, the task still completes
        // normally and the load has just stopped early.
        runTask(controller._loadPreferences());
        EXPECT_EQ(rig.store->reads(), allKeys.first(c.keysRead));
        // The volume is the one setting here that leads to an engine call. A stored 140 must
        // arrive as setVolume(100), so the limit is applied before the call.
        EXPECT_EQ(rig.engine.script.calls(), c.engineCalls);
        // The load itself tells no listener; a new volume reaches them through the engine's own snapshot.
        EXPECT_EQ(rig.notifications(), c.engineCalls.isEmpty() ? 0 : 1);
        c.check(controller);
    }
}

TEST(PlayerControllerLoadPreferences, TheLocaleNotifierSpeaksOnlyForAnotherLanguage) {
    // The controller already uses the English locale, so de is a change and is announced once,
    // while a saved en leads to the same locale and stays silent.
    for (const auto &[saved, announced] : {std::pair{"de", 1}, std::pair{"en", 0}}) {
        SCOPED_TRACE(saved);
        ControllerRig rig;
        rig.store->put(keys::uiLanguageCode, QString(saved));
        PlayerControllerPeer &controller = rig.build();
        runTask(controller._loadPreferences());
        EXPECT_EQ(rig.localeNotifications(), announced);
        EXPECT_EQ(rig.notifications(), 0);
    }
}

TEST(PlayerControllerLoadPreferences, AnActiveSourceFindsItsOwnActivity) {
    ControllerRig rig;
    rig.store->put(keys::userActivityBySource, activityJson({{"src_default_session", "d1"}, {"src_a", "a1"}}));
    PlayerControllerPeer &controller = rig.build();
    // The active source is set before the load, because the load uses it to pick the working
    // activity. Both sources are stored, so a1 rather than d1 shows that the active source wins
    // over the default session.
    controller.m_activeSourceId = "src_a";
    runTask(controller._loadPreferences());
    EXPECT_EQ(controller.favoriteChannelIds().keys(), std::vector<QString>{"a1"});
}

TEST(PlayerControllerLoadPreferences, APlainPinBecomesAVerifierBeforeAnythingElse) {
    ControllerRig rig;
    testing::writeFileBytes(rig.vault->preferencesFile(), R"({"parentalControlEnabled":true,"parentalPin":" 1234 "})");
    // Making the very first store read fail ends the rest of the load at once. The pin must be
    // converted all the same, which shows that this happens before the store is read.
    rig.store->failReadsOf(keys::userActivityBySource);
    PlayerControllerPeer &controller = rig.build();
    runTask(controller._loadPreferences());

    const QString stored = controller.playbackPreferences().parentalPin();
    EXPECT_TRUE(ParentalPin::isHashed(stored)) << stored.toStdString();
    EXPECT_TRUE(controller.playbackPreferences().parentalControlEnabled());
    struct Case {
        const char *entered;
        bool accepted;
    };
    // The pin was stored with blanks around it. It is accepted with and without them, so
    // surrounding blanks do not count, while one different digit is refused.
    for (const Case &c : {Case{" 1234 ", true}, Case{"1234", true}, Case{"1235", false}}) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ(ParentalPin::verify(stored, QString(c.entered)), c.accepted);
    }
}

TEST(PlayerControllerLoadPreferences, AVerifierOrNoPinIsKeptAsRead) {
    const QString verifier = ParentalPin::hash(u"5678");
    // Three values must pass through the load unchanged: a finished verifier, which hashing again
    // would make useless for 5678, an empty pin, and 12a4, which is not taken for a plain pin.
    for (const QString &pin : {verifier, QString(""), QString("12a4")}) {
        SCOPED_TRACE(pin.toStdString());
        ControllerRig rig;
        json::Json file = {{"parentalPin", json::fromText(pin)}};
        testing::writeFileBytes(rig.vault->preferencesFile(), json::dump(file));
        PlayerControllerPeer &controller = rig.build();
        runTask(controller._loadPreferences());
        EXPECT_EQ(controller.playbackPreferences().parentalPin(), pin);
    }
}

// ---------------------------------------------------------------- updatePlaybackPreferences

TEST(PlayerControllerUpdatePreferences, UnchangedPreferencesStillNotifyAndWriteBothCopies) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The defaults equal what a fresh controller holds, so no field differs. The engine, the
    // tracks and the sections are left alone, yet the listeners are told and both copies are
    // written.
    runTask(controller.updatePlaybackPreferences(PlaybackPreferences()));

    EXPECT_EQ(rig.notifications(), 1);
    EXPECT_TRUE(rig.engine.script.calls().isEmpty());
    EXPECT_EQ(controller.seams.count("_applyPreferencesToActiveTracks"), 0);
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 0);
    EXPECT_EQ(rig.vault->script.calls(), QStringList{"savePlaybackPreferences"});
    // The store's copy is JSON text inside a variant value. Both copies are compared after
    // parsing, so spacing and member order do not matter.
    const auto mirror = rig.store->value(keys::playbackPreferences);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(json::parse(QStringView(std::get<QString>(*mirror))).value, PlaybackPreferences().toJson());
    EXPECT_EQ(json::parse(testing::readFileBytes(rig.vault->preferencesFile())).value, PlaybackPreferences().toJson());
}

TEST(PlayerControllerUpdatePreferences, CallsTheEngineAndTheTrackSeamOnlyForWhatChanged) {
    struct Case {
        const char *name;
        std::function<void(PlaybackPreferences::Fields &)> change;
        QStringList engineCalls;
        QStringList trackCalls;
    };
    const Case cases[] = {
        {"hardware decoding and subtitle size",
         [](auto &f) {
             // Two changed fields give two engine calls in a fixed order, decoding before subtitle
             // size, and neither touches the active tracks.
             f.hardwareAccelerationEnabled = false;
             f.subtitleFontSize = 30;
         },
         {"setHardwareAccelerationEnabled(false)", "setSubtitleFontSize(30)"},
         {}},
        {"audio language",
         [](auto &f) { f.preferredAudioLanguage = "de"; },
         {},
         {"_applyPreferencesToActiveTracks(true, false)"}},
        {"subtitle language",
         [](auto &f) { f.preferredSubtitleLanguage = "fr"; },
         {},
         {"_applyPreferencesToActiveTracks(false, true)"}},
        {"subtitles off",
         [](auto &f) { f.subtitlesEnabled = false; },
         {},
         {"_applyPreferencesToActiveTracks(false, true)"}},
        {"audio and subtitles",
         [](auto &f) {
             // The two arguments of the track seam stand for audio and subtitles. Changing both
             // must give one call with (true, true), not one call for each.
             f.preferredAudioLanguage = "ar";
             f.subtitlesEnabled = false;
         },
         {},
         {"_applyPreferencesToActiveTracks(true, true)"}},
        {"poster size only", [](auto &f) { f.posterSize = CatalogPosterSize::large; }, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.updatePlaybackPreferences(preferencesWith(c.change)));
        EXPECT_EQ(rig.engine.script.calls(), c.engineCalls);
        EXPECT_EQ(controller.seams.callsOf("_applyPreferencesToActiveTracks"), c.trackCalls);
        // One update tells the listeners once, however many fields changed. That holds for the
        // poster size too, which causes no engine or track call.
        EXPECT_EQ(rig.notifications(), 1);
    }
}

TEST(PlayerControllerUpdatePreferences, FollowsParentalCastPhotoAndNextEpisodeChanges) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) {
        f.parentalControlEnabled = true;
        f.experimentalImdbCastPhotosEnabled = true;
    })));
    // Parental control and cast photos both go from off to on, and each triggers its own follow-up
    // once. Playing the next episode stays on, so no countdown is cancelled.
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 1);
    EXPECT_EQ(controller.seams.count("_triggerCastPhotoEnrichmentForActiveDetails"), 1);
    EXPECT_EQ(controller.seams.count("cancelNextEpisodeCountdown"), 0);

    // Turning parental control off locks the session again, so turning it on later starts locked.
    controller.m_isParentalSessionUnlocked = true;
    // Stands in for a photo lookup that is still running, so that its cancellation can be seen.
    const auto castPhotoToken = controller.m_castPhotoTracker.beginNext();
    // Built from the defaults again, this update changes three things: it turns off the next
    // episode, and with it parental control and cast photos. That explains the second recompute,
    // the cancelled token and the cancelled countdown, while the enrichment count stays at 1.
    runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) { f.autoPlayNextEpisode = false; })));
    EXPECT_FALSE(controller.m_isParentalSessionUnlocked);
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 2);
    EXPECT_TRUE(castPhotoToken->isCanceled());
    EXPECT_EQ(controller.seams.count("_triggerCastPhotoEnrichmentForActiveDetails"), 1);
    EXPECT_EQ(controller.seams.count("cancelNextEpisodeCountdown"), 1);

    // Adult blocking alone recomputes too, and leaves an unlocked session of active control alone.
    runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) { f.parentalControlEnabled = true; })));
    // The session is unlocked after control was turned on again, so the next update differs only
    // in adult blocking and must not lock it.
    controller.m_isParentalSessionUnlocked = true;
    runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) {
        f.parentalControlEnabled = true;
        f.parentalBlockAdultCategories = false;
    })));
    EXPECT_TRUE(controller.m_isParentalSessionUnlocked);
    // One recompute for each of the four updates: control on, off, on again, and then the change
    // of adult blocking.
    EXPECT_EQ(controller.seams.count("_recomputeAllSections"), 4);
}

TEST(PlayerControllerUpdatePreferences, ACallDuringAnothersWaitComparesWithItsValues) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The first update stops inside its engine call. By then its values must already be in memory,
    // since the second update is compared with them.
    rig.engine.script.hold("setHardwareAccelerationEnabled");
    QCoro::Task<bool> first =
        controller.updatePlaybackPreferences(preferencesWith([](auto &f) { f.hardwareAccelerationEnabled = false; }));
    ASSERT_EQ(rig.engine.script.waiting("setHardwareAccelerationEnabled"), 1);

    // Repeats the decoding value of the first update. Compared with memory, only the size of 40 is
    // new; compared with the defaults, decoding would be sent to the engine a second time.
    runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) {
        f.hardwareAccelerationEnabled = false;
        f.subtitleFontSize = 40;
    })));
    // The first update resumes after the second has finished. It must not put its own default size
    // of 24 back over the 40.
    rig.engine.script.release("setHardwareAccelerationEnabled");
    runTask(std::move(first));

    EXPECT_EQ(rig.engine.script.calls(),
              QStringList({"setHardwareAccelerationEnabled(false)", "setSubtitleFontSize(40)"}));
    // Memory holds what the second call set; each call wrote the vault once.
    EXPECT_EQ(controller.playbackPreferences().subtitleFontSize(), 40);
    EXPECT_EQ(rig.vault->script.count("savePlaybackPreferences"), 2);
}

TEST(PlayerControllerUpdatePreferences, AVaultFailureFailsItBeforeTheCopyAndACopyFailureIsIgnored) {
    {
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The order under test is memory, listeners, vault, then the store's copy. A failure at
        // the vault leaves the first two done, reaches the caller, and keeps the store's copy from
        // being written.
        rig.vault->script.failNext("savePlaybackPreferences",
                                   std::make_exception_ptr(io::FileSystemException("Disk full", "/vault")));
        EXPECT_THROW(
            runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) { f.subtitleFontSize = 20; }))),
            io::FileSystemException);
        EXPECT_EQ(controller.playbackPreferences().subtitleFontSize(), 20); // the change in memory stays
        EXPECT_EQ(rig.notifications(), 1);
        EXPECT_FALSE(rig.store->writes().contains(keys::playbackPreferences));
    }
    {
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        rig.store->failWritesOf(keys::playbackPreferences);
        runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) { f.subtitleFontSize = 20; })));
        // The store records the attempted write even though it fails. The update still completes
        // without an exception, and the vault's file holds the new size.
        EXPECT_EQ(rig.store->writes(), QStringList{keys::playbackPreferences});
        EXPECT_EQ(json::readDouble(json::parse(testing::readFileBytes(rig.vault->preferencesFile())).value,
                                   "subtitleFontSize"),
                  std::optional<double>(20));
    }
}

TEST(PlayerControllerUpdatePreferences, BothCopiesHoldOnlyAVerifierOfAPlainPin) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // The pin enters through an update here, not from a file, so the conversion has to happen on
    // this path as well, before either copy is written.
    runTask(controller.updatePlaybackPreferences(preferencesWith([](auto &f) { f.parentalPin = "2468"; })));
    const QByteArray file = testing::readFileBytes(rig.vault->preferencesFile());
    const QString mirror = std::get<QString>(*rig.store->value(keys::playbackPreferences));
    EXPECT_FALSE(file.contains("2468"));
    EXPECT_FALSE(mirror.contains("2468"));
    // Shows that the stored text really belongs to this pin, and was not merely emptied or
    // replaced.
    EXPECT_TRUE(ParentalPin::verify(*json::readText(json::parse(QStringView(mirror)).value, "parentalPin"), u"2468"));
}

// ---------------------------------------------------------------- language and diagnostics

TEST(PlayerControllerUiLanguage, AcceptsOnlySupportedCodesAndAnnouncesOnlyANewLocale) {
    struct Case {
        const char *name;
        const char *code;
        std::optional<QString> expectedCode;
        // Counts general notifications, apart from the locale's own notifier below: choosing the
        // current language raises the first but not the second.
        int notifications;
        int localeNotifications;
        QStringList writes;
    };
    const Case cases[] = {
        {"another language", "de", "de", 1, 1, {keys::uiLanguageCode}},
        {"the current language", "EN", "en", 1, 0, {keys::uiLanguageCode}},
        {"a code with a region", " pt_BR ", "pt", 1, 1, {keys::uiLanguageCode}},
        {"unsupported", "ja", std::nullopt, 0, 0, {}},
        {"empty", "", std::nullopt, 0, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.setUiLanguage(c.code));
        EXPECT_EQ(controller.uiLanguageCode(), c.expectedCode);
        // For a refused code the expectation falls back to en, the locale in use before the call.
        EXPECT_EQ(controller.uiLocale(), QLocale(c.expectedCode.value_or("en")));
        EXPECT_EQ(rig.notifications(), c.notifications);
        EXPECT_EQ(rig.localeNotifications(), c.localeNotifications);
        EXPECT_EQ(rig.store->writes(), c.writes);
        if (c.expectedCode) {
            // The store must get the cleaned code rather than the text as entered: EN is saved as
            // en, and pt_BR with blanks around it as pt.
            EXPECT_EQ(rig.store->value(keys::uiLanguageCode), MemoryKeyValueStore::Value(*c.expectedCode));
        }
    }
}

TEST(PlayerControllerUiLanguage, AFailedWriteIsIgnored) {
    ControllerRig rig;
    // A store that refuses the write must not undo the choice. The language stays ar in memory,
    // with its right-to-left option, and the task ends without an exception.
    rig.store->failWritesOf(keys::uiLanguageCode);
    PlayerControllerPeer &controller = rig.build();
    runTask(controller.setUiLanguage("ar"));
    EXPECT_EQ(controller.uiLanguageCode(), std::optional<QString>("ar"));
    EXPECT_TRUE(controller.currentLanguageOption().isRtl);
}

TEST(PlayerControllerDiagnostics, FollowsTheFlagAndTheEnginesSampling) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();

    controller.setDiagnosticsEnabled(false); // fresh controller, sampling off: nothing to do
    EXPECT_EQ(rig.notifications(), 0);
    EXPECT_TRUE(rig.engine.script.calls().isEmpty());

    controller.setDiagnosticsEnabled(true);
    EXPECT_TRUE(controller.isDiagnosticsEnabled());
    EXPECT_TRUE(rig.engine.diagnosticsSamplingEnabled());
    // The logger keeps debug entries only while diagnostics are on. This one brings the count to
    // 1, and the one sent after switching off must leave it there.
    rig.logger.debug("Probe", "recorded");
    EXPECT_EQ(rig.logger.entries().size(), 1);
    EXPECT_EQ(rig.notifications(), 1);

    // Opened by hand so that switching diagnostics off can be seen to close it again.
    controller.m_isEpgDiagnosticsExpanded = true;
    controller.setDiagnosticsEnabled(false);
    EXPECT_FALSE(controller.isEpgDiagnosticsExpanded());
    EXPECT_FALSE(rig.engine.diagnosticsSamplingEnabled());
    rig.logger.debug("Probe", "dropped");
    EXPECT_EQ(rig.logger.entries().size(), 1);
    EXPECT_EQ(rig.notifications(), 2);

    // The flag agrees with the controller but not with the engine: the engine is brought back in line.
    rig.engine.setDiagnosticsSamplingEnabled(true);
    // Comparing the request with the controller's flag alone would return early here. The engine's
    // own sampling state has to be checked too, and the correction counts as a change for
    // listeners.
    controller.setDiagnosticsEnabled(false);
    EXPECT_FALSE(rig.engine.diagnosticsSamplingEnabled());
    EXPECT_EQ(rig.notifications(), 3);
    // The third call in this list is the one the test made on the engine directly; the other three
    // come from the controller.
    EXPECT_EQ(rig.engine.script.calls(),
              QStringList({"setDiagnosticsSamplingEnabled(true)", "setDiagnosticsSamplingEnabled(false)",
                           "setDiagnosticsSamplingEnabled(true)", "setDiagnosticsSamplingEnabled(false)"}));
}

} // namespace
} // namespace nimbral
