/*
 * Checks where the controller stores a source's favourites and resume points, and how it gets them
 * back. A persist writes an activity file in the vault for a remembered source, then two
 * preference keys: the active favourites and a map of all sources. The map's stored copy leaves
 * out stream addresses and headers, so after a restart those come back from the file when the
 * source is activated or first written. The tests fill the controller's fields directly, hold or
 * fail vault and store calls through the rig, and compare the recorded calls with what was really
 * stored.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/async/run_detached.h"
#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "infrastructure/storage/argument_error.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;
using testing::runTask;
namespace keys = preference_keys;

// The address and the cookie each carry a distinct marker text, so a plain text search of the
// stored value shows whether either of them leaked.
const QString kStreamUrl = QStringLiteral("http://127.0.0.1:9/movie/m1.mp4?token=TOKEN123");
const QString kCookie = QStringLiteral("session=COOKIE456");

// The flag matters most here: it decides whether the source may have an activity file. The id
// doubles as the playlist name.
SavedSourceRecord bareRecord(const QString &id, bool rememberOnDevice) {
    SavedSourceRecord::Fields fields;
    fields.sourceId = id;
    fields.playlistName = id;
    fields.rememberOnDevice = rememberOnDevice;
    return SavedSourceRecord(std::move(fields));
}

// The position is 600 s of 3600 s, ten minutes into an hour, so the entry is neither at its start
// nor finished.
ContinueWatchingEntry resumePoint(const QString &movieId, const QString &streamUrl, const HttpHeaders &headers) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::movieKey(movieId);
    fields.itemId = movieId;
    fields.title = movieId;
    fields.streamUrl = streamUrl;
    fields.httpHeaders = headers;
    fields.positionSeconds = 600;
    fields.durationSeconds = 3600;
    return ContinueWatchingEntry(std::move(fields));
}

// Resume points are keyed by their own content key, so two entries for the same movie would leave
// only the later one.
SourceUserActivity activityWith(const QString &sourceId, const IdSet &favoriteChannels,
                                const std::vector<ContinueWatchingEntry> &resumePoints = {}) {
    SourceUserActivity::Fields fields;
    fields.sourceId = sourceId;
    fields.favoriteChannelIds = favoriteChannels;
    for (const ContinueWatchingEntry &entry : resumePoints)
        fields.continueWatching.insertOrAssign(entry.contentKey(), entry);
    return SourceUserActivity(std::move(fields));
}

// A missing key gives an empty string. A key that holds another type, such as the favourites'
// string list, makes std::get throw, so use this for text values only.
QString storedText(const ControllerRig &rig, const QString &key) {
    const auto value = rig.store->value(key);
    return value ? std::get<QString>(*value) : QString();
}

// The ids come back in the order of the stored object, not sorted, which lets a test check the
// order of the map as well as its contents.
QStringList storedSourceIds(const ControllerRig &rig) {
    const json::Json object = json::parse(QStringView(storedText(rig, keys::userActivityBySource))).value;
    QStringList ids;
    for (const auto &[id, value] : object.items())
        ids.append(QString::fromStdString(id));
    return ids;
}

// The path is asked of the storage instead of being built here, so the check follows the storage's
// own naming of files.
bool activityFileExists(ControllerRig &rig, const QString &sourceId) {
    return QFile::exists(rig.vault->storage()._activityFileFor(sourceId));
}

// Call this before reading what a detached task writes, or the read may come first. A failed
// ASSERT leaves only this helper: the test that called it goes on.
void waitForDetachedWork() {
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
}

// ---------------------------------------------------------------- where a persist writes

TEST(PlayerControllerUserActivityStorage, ARememberedSourceWritesItsFileThenBothKeysWithEverySourceInMapOrder) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_savedSourceRecords = {bareRecord("src_a", true)};
    // The map starts with two other sources and without src_a, whose activity lives only in the
    // working fields below. The persist must add it, and it lands at the end: src_b,
    // src_default_session, src_a. Sorted ids would put src_a first.
    controller.m_userActivityBySource.insertOrAssign("src_b", activityWith("src_b", {"b1"}));
    controller.m_userActivityBySource.insertOrAssign("src_default_session", activityWith("src_default_session", {}));
    controller.m_activeSourceId = "src_a";
    // The ids are deliberately out of alphabetical order: the stored list must keep "a2" before
    // "a1".
    controller.m_favoriteChannelIds = {"a2", "a1"};
    controller.m_continueWatchingByKey.insertOrAssign(ContinueWatchingEntry::movieKey(u"m1"),
                                                      resumePoint("m1", kStreamUrl, {{"Cookie", kCookie}}));

    // Holding the save stops the persist in the middle. The task runs up to the held call as soon
    // as it is created, so the store can be inspected before any key is written.
    rig.vault->script.hold("saveUserActivity");
    QCoro::Task<> persist = controller._persistActiveUserActivity();
    ASSERT_EQ(rig.vault->script.waiting("saveUserActivity"), 1);
    EXPECT_TRUE(rig.store->writes().isEmpty()); // the file comes first
    rig.vault->script.release("saveUserActivity");
    runTask(std::move(persist));

    EXPECT_EQ(rig.vault->script.calls(), QStringList{"saveUserActivity(src_a)"});
    EXPECT_EQ(rig.store->writes(), QStringList({keys::favoriteChannelIds, keys::userActivityBySource}));
    EXPECT_EQ(rig.store->value(keys::favoriteChannelIds), testing::MemoryKeyValueStore::Value(QStringList{"a2", "a1"}));
    EXPECT_EQ(storedSourceIds(rig), QStringList({"src_b", "src_default_session", "src_a"}));
    // Reading through storage() goes past the script, so it adds nothing to the recorded vault
    // calls. The file must match the full working activity, not the reduced copy kept in the key.
    const SourceUserActivity file = runTask(rig.vault->storage().loadUserActivity("src_a"));
    EXPECT_EQ(file.toJson(), controller._snapshotCurrentUserActivity("src_a").toJson());
}

TEST(PlayerControllerUserActivityStorage, OnlyRememberedSavedSourcesGetAnActivityFile) {
    struct Case {
        const char *name;
        std::optional<QString> activeSourceId;
        std::vector<SavedSourceRecord> records;
    };
    // Each row breaks one condition for a file: the source is not remembered, it is the default
    // session even though its record says remembered, or the only record belongs to another
    // source.
    const Case cases[] = {
        {"not kept on the device", "src_b", {bareRecord("src_b", false)}},
        {"the default session", std::nullopt, {bareRecord("src_default_session", true)}},
        {"no saved record", "src_c", {bareRecord("src_b", true)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_savedSourceRecords = c.records;
        controller.m_activeSourceId = c.activeSourceId;
        controller.m_favoriteChannelIds = {"f1"};
        runTask(controller._persistActiveUserActivity());

        // Without an active source the activity is filed under the default session's id.
        const QString id = c.activeSourceId.value_or("src_default_session");
        EXPECT_EQ(rig.vault->script.count("saveUserActivity"), 0);
        EXPECT_FALSE(activityFileExists(rig, id));
        // Lacking a file does not mean lacking storage: the source still gets its entry in the
        // map, and both keys are written.
        EXPECT_EQ(storedSourceIds(rig), QStringList{id});
        EXPECT_EQ(rig.store->writes(), QStringList({keys::favoriteChannelIds, keys::userActivityBySource}));
    }
}

TEST(PlayerControllerUserActivityStorage, AVaultFailureStillWritesBothKeysAndAFailingFirstKeyStopsTheSecond) {
    {
        SCOPED_TRACE("vault failure");
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_savedSourceRecords = {bareRecord("src_a", true)};
        controller.m_activeSourceId = "src_a";
        // Only the next save fails. The persist must swallow the error and go on to the keys, so a
        // full disk does not cost the user the stored favourites.
        rig.vault->script.failNext("saveUserActivity",
                                   std::make_exception_ptr(io::FileSystemException("Disk full", "/vault")));
        EXPECT_NO_THROW(runTask(controller._persistActiveUserActivity()));
        EXPECT_EQ(rig.store->writes(), QStringList({keys::favoriteChannelIds, keys::userActivityBySource}));
    }
    {
        SCOPED_TRACE("first key fails");
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // No source is active and none is saved, so the vault plays no part and the failing key is
        // the first write.
        rig.store->failWritesOf(keys::favoriteChannelIds);
        EXPECT_NO_THROW(runTask(controller._persistActiveUserActivity()));
        // The list of writes includes the failed attempt. The second key appears neither there nor
        // in the store, since the first failure ends the persist without an exception reaching the
        // caller.
        EXPECT_EQ(rig.store->writes(), QStringList{keys::favoriteChannelIds});
        EXPECT_FALSE(rig.store->contains(keys::userActivityBySource));
    }
}

TEST(PlayerControllerUserActivityStorage, PersistingAnotherSourceWritesItsEntryAndTheActiveSourcesFavourites) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_savedSourceRecords = {bareRecord("src_b", true)};
    controller.m_userActivityBySource.insertOrAssign("src_b", activityWith("src_b", {"b1"}));
    controller.m_favoriteChannelIds = {"working"};
    // The source is named explicitly while another one is active. Its file and map entry take "b1"
    // from the map, but the favourites key always belongs to the active source and gets "working".
    runTask(controller._persistActiveUserActivity("src_b"));

    EXPECT_EQ(runTask(rig.vault->storage().loadUserActivity("src_b")).favoriteChannelIds().keys(),
              std::vector<QString>{"b1"});
    EXPECT_EQ(rig.store->value(keys::favoriteChannelIds), testing::MemoryKeyValueStore::Value(QStringList{"working"}));
    // The active source is not refreshed into the map by a persist of another one.
    EXPECT_EQ(storedSourceIds(rig), QStringList{"src_b"});
}

TEST(PlayerControllerUserActivityStorage, AFavouriteToggleDoesNotWaitForTheVault) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_savedSourceRecords = {bareRecord("src_a", true)};
    controller.m_activeSourceId = "src_a";
    rig.vault->script.hold("saveUserActivity");
    // The toggle returns although the save is still held, and listeners have been told by then.
    // One waiting call shows that the save was started and not skipped.
    controller.toggleFavorite(Channel(Channel::Fields{.id = "c1"}));
    EXPECT_EQ(rig.notifications(), 1);
    EXPECT_EQ(rig.vault->script.waiting("saveUserActivity"), 1);
    rig.vault->script.release("saveUserActivity");
    // The save finishes in a detached task, so the file is read only after that task has ended.
    waitForDetachedWork();
    EXPECT_EQ(runTask(rig.vault->storage().loadUserActivity("src_a")).favoriteChannelIds().keys(),
              std::vector<QString>{"c1"});
}

// ---------------------------------------------------------------- activating a source

TEST(PlayerControllerUserActivityStorage, ActivationTakesTheMapEntryOverTheFileAndLoadsEachSourceOnce) {
    // The number of file loads covers both activations of a case, not just the first.
    struct Case {
        const char *name;
        bool mapHoldsTheSource;
        std::vector<QString> expectedFavorites;
        int fileLoads;
    };
    const Case cases[] = {
        {"the map entry wins", true, {"from_map"}, 0},
        {"the file without a map entry", false, {"from_file"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // The file is written through storage() before the controller exists, so it does not show
        // up in the call counts checked below.
        runTask(rig.vault->storage().saveUserActivity(activityWith("src_a", {"from_file"})));
        PlayerControllerPeer &controller = rig.build();
        controller.m_savedSourceRecords = {bareRecord("src_a", true)};
        // An entry put straight into the map counts as complete and spares the file. One read back
        // from the preferences lacks its stream details and does cause a load, as the tests with a
        // restart show.
        if (c.mapHoldsTheSource)
            controller.m_userActivityBySource.insertOrAssign("src_a", activityWith("src_a", {"from_map"}));
        const int revision = controller.userActivityRevision();

        runTask(controller._loadAndActivateUserActivityForSource("src_a"));
        EXPECT_EQ(controller.favoriteChannelIds().keys(), c.expectedFavorites);
        EXPECT_EQ(controller.userActivityRevision(), revision + 1);
        // This check has to be fatal, because the next line dereferences the same lookup.
        ASSERT_NE(controller.userActivityBySource().find("src_a"), nullptr);
        EXPECT_EQ(controller.userActivityBySource().find("src_a")->favoriteChannelIds().keys(), c.expectedFavorites);
        EXPECT_NE(controller.m_epgCacheBySource.find("src_a"), nullptr);

        // The second activation finds the source in the map and its programme guide cache already
        // loaded, so neither is read again.
        runTask(controller._loadAndActivateUserActivityForSource("src_a"));
        EXPECT_EQ(rig.vault->script.count("loadUserActivity"), c.fileLoads);
        EXPECT_EQ(rig.vault->script.count("loadEpgCache"), 1);
        EXPECT_EQ(rig.notifications(), 0); // the caller recomputes and notifies
    }
}

TEST(PlayerControllerUserActivityStorage, AMalformedActivityFileGivesTheEmptyActivity) {
    ControllerRig rig;
    // The bytes are no valid activity file. Loading must treat them as no activity instead of
    // failing the activation.
    testing::writeFileBytes(rig.vault->storage()._activityFileFor("src_a"), "not a sealed file");
    PlayerControllerPeer &controller = rig.build();
    // These favourites belong to whatever was active before. Activation must replace them even
    // when the loaded activity is empty, or they would pass to src_a.
    controller.m_favoriteChannelIds = {"left_over"};
    runTask(controller._loadAndActivateUserActivityForSource("src_a"));
    EXPECT_EQ(controller._snapshotCurrentUserActivity("src_a").toJson(), SourceUserActivity::empty("src_a").toJson());
}

TEST(PlayerControllerUserActivityStorage, AnIdTheVaultRefusesReachesTheCaller) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_favoriteChannelIds = {"kept"};
    // Unlike a malformed file, a refused id is an error for the caller. The working favourites and
    // the map must be as they were, so nothing may be replaced before the load has succeeded.
    EXPECT_THROW(runTask(controller._loadAndActivateUserActivityForSource("Family TV")), ArgumentError);
    EXPECT_EQ(controller.favoriteChannelIds().keys(), std::vector<QString>{"kept"});
    EXPECT_FALSE(controller.userActivityBySource().contains("Family TV"));
}

// ---------------------------------------------------------------- stream details stay out of the key/value copy

// A first run that saves src_a (kept on the device) and src_b (not kept), each with a resume point carrying a
// token in its address and a cookie header.
void persistTwoSourcesWithResumePoints(ControllerRig &rig) {
    PlayerControllerPeer &controller = rig.build();
    controller.m_savedSourceRecords = {bareRecord("src_a", true), bareRecord("src_b", false)};
    // The suffixes make this source's address and cookie differ from those of src_a, yet both
    // still contain the marker texts, so one search finds a leak from either source.
    controller.m_userActivityBySource.insertOrAssign(
        "src_b", activityWith("src_b", {}, {resumePoint("m2", kStreamUrl + "&b", {{"Cookie", kCookie + "B"}})}));
    controller.m_activeSourceId = "src_a";
    controller.m_continueWatchingByKey.insertOrAssign(ContinueWatchingEntry::movieKey(u"m1"),
                                                      resumePoint("m1", kStreamUrl, {{"Cookie", kCookie}}));
    // This writes a file for src_a alone, as src_b is not remembered. Both sources end up in the
    // stored map.
    runTask(controller._persistActiveUserActivity());
    waitForDetachedWork();
}

// A later run over the same stores, with the same saved sources and no source activated yet.
PlayerControllerPeer &restart(ControllerRig &rig) {
    // Work started by the earlier controller must end before the next one reads the same stores.
    waitForDetachedWork();
    PlayerControllerPeer &controller = rig.build();
    // This fills the map from the stored copy, so the resume points come back without addresses
    // and headers until their source is activated or persisted.
    runTask(controller._loadPreferences());
    controller.m_savedSourceRecords = {bareRecord("src_a", true), bareRecord("src_b", false)};
    // Clearing the calls makes later counts cover this run only, without the save of the first
    // one.
    rig.vault->script.clearCalls();
    return controller;
}

// The reference points into the controller's map. Use it at once, because a later activation or
// persist may replace the entry.
const ContinueWatchingEntry &onlyResumePoint(const PlayerController &controller, const QString &sourceId) {
    const SourceUserActivity *activity = controller.userActivityBySource().find(sourceId);
    EXPECT_NE(activity, nullptr);
    EXPECT_EQ(activity->continueWatching().size(), 1u);
    return activity->continueWatching().entries().front().second;
}

TEST(PlayerControllerUserActivityStorage, TheKeyValueCopyHoldsNoStreamAddressOrHeader) {
    ControllerRig rig;
    persistTwoSourcesWithResumePoints(rig);
    // The search runs over the whole stored text, so it covers both sources and every field,
    // wherever a detail might turn up.
    const QString text = storedText(rig, keys::userActivityBySource);
    EXPECT_FALSE(text.contains("TOKEN123")) << text.toStdString();
    EXPECT_FALSE(text.contains("COOKIE456")) << text.toStdString();
    EXPECT_TRUE(text.contains(ContinueWatchingEntry::movieKey(u"m1"))); // the resume points themselves stay
    EXPECT_TRUE(text.contains(ContinueWatchingEntry::movieKey(u"m2")));
    // The details have to live somewhere: src_a is remembered, so its file must exist and hold
    // data.
    EXPECT_TRUE(testing::readFileBytes(rig.vault->storage()._activityFileFor("src_a")).size() > 0);
}

TEST(PlayerControllerUserActivityStorage, ALaterRunGetsTheDetailsBackFromTheFileOnceItActivatesTheSource) {
    ControllerRig rig;
    persistTwoSourcesWithResumePoints(rig);
    PlayerControllerPeer &controller = restart(rig);
    // The restart has read only the preferences, so the address is still missing here.
    EXPECT_TRUE(onlyResumePoint(controller, "src_a").streamUrl().isEmpty());

    controller.m_activeSourceId = "src_a";
    runTask(controller._loadAndActivateUserActivityForSource("src_a"));
    const ContinueWatchingEntry &working = controller.m_continueWatchingByKey.entries().front().second;
    EXPECT_EQ(working.streamUrl(), kStreamUrl);
    EXPECT_EQ(working.httpHeaders(), (HttpHeaders{{"Cookie", kCookie}}));
    // The details must return to the map as well as to the working fields, because later
    // activations take the map entry without reading the file.
    EXPECT_EQ(onlyResumePoint(controller, "src_a").streamUrl(), kStreamUrl);

    // Read once: later activations and persists use what the map now holds.
    runTask(controller._loadAndActivateUserActivityForSource("src_a"));
    runTask(controller._persistActiveUserActivity());
    // One load covers two activations and a persist. The read that follows shows that this persist
    // wrote the address back to the file instead of emptying it.
    EXPECT_EQ(rig.vault->script.count("loadUserActivity"), 1);
    EXPECT_EQ(
        runTask(rig.vault->storage().loadUserActivity("src_a")).continueWatching().entries().front().second.streamUrl(),
        kStreamUrl);

    // Without a file, the resume point survives without its address and headers.
    controller.m_activeSourceId = "src_b";
    runTask(controller._loadAndActivateUserActivityForSource("src_b"));
    // The count stays at one because src_b is not remembered, so the vault is not asked for a
    // file.
    EXPECT_EQ(rig.vault->script.count("loadUserActivity"), 1);
    // The single entry is the one of src_b: activating it replaced the resume point of src_a
    // instead of adding to it.
    EXPECT_EQ(controller.m_continueWatchingByKey.size(), 1u);
    EXPECT_TRUE(controller.m_continueWatchingByKey.entries().front().second.streamUrl().isEmpty());
    EXPECT_TRUE(controller.m_continueWatchingByKey.entries().front().second.httpHeaders().empty());
}

// Saving the stripped map entry of a source not yet activated would wipe the addresses its file holds.
TEST(PlayerControllerUserActivityStorage, WritingASourceBeforeItIsActivatedKeepsTheDetailsInItsFile) {
    ControllerRig rig;
    persistTwoSourcesWithResumePoints(rig);
    {
        PlayerControllerPeer &controller = restart(rig);
        runTask(controller._persistActiveUserActivity("src_a"));
        // The order is the point: the file is read first to complete the stripped entry, and only
        // then written. Saving first would overwrite the address before it could be recovered.
        EXPECT_EQ(rig.vault->script.calls(), QStringList({"loadUserActivity(src_a)", "saveUserActivity(src_a)"}));
        // The completed entry also goes into the map in memory, while the copy in the key stays
        // without the token.
        EXPECT_EQ(onlyResumePoint(controller, "src_a").streamUrl(), kStreamUrl);
        EXPECT_FALSE(storedText(rig, keys::userActivityBySource).contains("TOKEN123"));
    }
    // A second restart drops everything held in memory, so the address found below can only come
    // from the file that the persist wrote.
    PlayerControllerPeer &controller = restart(rig);
    controller.m_activeSourceId = "src_a";
    runTask(controller._loadAndActivateUserActivityForSource("src_a"));
    ASSERT_EQ(controller.m_continueWatchingByKey.size(), 1u);
    EXPECT_EQ(controller.m_continueWatchingByKey.entries().front().second.streamUrl(), kStreamUrl);
    EXPECT_EQ(controller.m_continueWatchingByKey.entries().front().second.httpHeaders(),
              (HttpHeaders{{"Cookie", kCookie}}));
}

} // namespace
} // namespace nimbral
