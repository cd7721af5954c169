/*
 * Checks the controller's view flags (fullscreen, theater, picture-in-picture, dedicated player,
 * home and section) and the saved bounds of the picture-in-picture window. A flag test sets the
 * whole arrangement directly, makes one call, then compares all the flags and the number of
 * notifications. The asynchronous methods start running when called, so a test can hold a scripted
 * engine or vault call, look at the state halfway, and then release it and run the task to its
 * end. Bounds go to memory first, then to the vault's file, then to a mirror in the preference
 * store, and the tests check that order as well as the values.
 */
#include "application/player_controller.h"
#include "application/preference_keys.h"

#include "core/io/file_system_exception.h"
#include "core/json/json.h"
#include "infrastructure/desktop/desktop_pip_window_geometry.h"
#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>
#include <ostream>

// Rectangles in failure messages as their edges.
inline void PrintTo(const QRectF &r, std::ostream *os) {
    *os << "QRectF(" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom() << ")";
}

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::liveChannel;
using testing::PlayerControllerPeer;
using testing::runTask;

// Feeds the controller a playback state through the rig's engine, after the controller has been
// built. Publishing may itself notify listeners, so tests that count notifications take their
// baseline afterwards. A null channel is allowed and gives a status with nothing active.
void publishPlayback(ControllerRig &rig, ChannelPtr channel, PlaybackStatus status) {
    PlaybackSnapshot::Fields fields;
    fields.status = status;
    fields.activeChannel = std::move(channel);
    rig.engine.publish(PlaybackSnapshot(std::move(fields)));
}

// Has a source and a kind but no item, which is enough to make the controller treat the current
// playback as a movie.
ActiveVodPlaybackContext itemlessMovieContext() {
    ActiveVodPlaybackContext context;
    context.sourceId = PlayerController::defaultSessionSourceId();
    context.kind = ContinueWatchingKind::movie;
    return context;
}

// One value for all the flags, so each comparison also covers those a case does not mention. They
// take the defaults below: an expected {.pip = true} also demands that home is open, the section
// is live TV and the other modes are off.
struct ViewFlags {
    bool fullscreen = false;
    bool theater = false;
    bool pip = false;
    bool dedicated = false;
    bool home = true;
    ContentSection section = ContentSection::liveTv;

    // Being defaulted, the comparison also takes in a field added later.
    friend bool operator==(const ViewFlags &, const ViewFlags &) = default;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as ViewFlags.
void PrintTo(const ViewFlags &f, std::ostream *os) {
    *os << "{fullscreen " << f.fullscreen << ", theater " << f.theater << ", pip " << f.pip << ", dedicated "
        << f.dedicated << ", home " << f.home << ", section " << enumName(f.section).toStdString() << "}";
}

// Writes the members directly, which sends no notification and skips the setters' own rules. That
// allows starting points the setters would not give, such as fullscreen together with
// picture-in-picture.
void arrange(PlayerControllerPeer &controller, const ViewFlags &flags) {
    controller.m_isFullscreen = flags.fullscreen;
    controller.m_isTheaterMode = flags.theater;
    controller.m_isDesktopPipMode = flags.pip;
    controller.m_isDedicatedPlaybackOpen = flags.dedicated;
    controller.m_isHomeOpen = flags.home;
    controller.m_selectedSection = flags.section;
}

ViewFlags flagsOf(const PlayerController &controller) {
    // Filled by position, so the order must match the fields of ViewFlags. Five of them are bool,
    // and swapping two would still compile.
    return {controller.isFullscreen(),     controller.isTheaterMode(),
            controller.isDesktopPipMode(), controller.isDedicatedPlaybackOpen(),
            controller.isHomeOpen(),       controller.selectedSection()};
}

// ---------------------------------------------------------------- flags

TEST(PlayerControllerViewModes, EachFlagOperationNotifiesExactlyWhenItChangesSomething) {
    struct Case {
        const char *name;
        ViewFlags before;
        std::function<void(PlayerController &)> act;
        ViewFlags after;
        int notifications;
    };
    // Entering and leaving are not mirror images. Entering picture-in-picture clears fullscreen
    // and theater, while leaving it changes only its own flag. Calls that ask for the state
    // already in place must send nothing, and entering must send one notification even though
    // three flags change.
    const Case cases[] = {
        {"entering picture-in-picture turns fullscreen and theater off",
         {.fullscreen = true, .theater = true},
         [](PlayerController &c) { c.setDesktopPipMode(true); },
         {.pip = true},
         1},
        {"entering it again does nothing",
         {.pip = true},
         [](PlayerController &c) { c.setDesktopPipMode(true); },
         {.pip = true},
         0},
        {"leaving it keeps theater",
         {.theater = true, .pip = true},
         [](PlayerController &c) { c.setDesktopPipMode(false); },
         {.theater = true},
         1},
        {"leaving it while off does nothing",
         {.fullscreen = true},
         [](PlayerController &c) { c.setDesktopPipMode(false); },
         {.fullscreen = true},
         0},
        {"fullscreen on", {}, [](PlayerController &c) { c.setFullscreen(true); }, {.fullscreen = true}, 1},
        {"fullscreen already on",
         {.fullscreen = true},
         [](PlayerController &c) { c.setFullscreen(true); },
         {.fullscreen = true},
         0},
        {"fullscreen off leaves picture-in-picture",
         {.fullscreen = true, .pip = true},
         [](PlayerController &c) { c.setFullscreen(false); },
         {.pip = true},
         1},
        {"theater on", {}, [](PlayerController &c) { c.toggleTheaterMode(); }, {.theater = true}, 1},
        {"theater off",
         {.fullscreen = true, .theater = true},
         [](PlayerController &c) { c.toggleTheaterMode(); },
         {.fullscreen = true},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        arrange(controller, c.before);
        c.act(controller);
        EXPECT_EQ(flagsOf(controller), c.after);
        // No baseline is needed, since neither building the controller nor arranging the flags
        // notifies.
        EXPECT_EQ(rig.notifications(), c.notifications);
        EXPECT_TRUE(rig.journal().isEmpty());
    }
}

// What plays decides where the call leads. A live channel opens the live section with the
// dedicated player closed; a movie opens the dedicated player and keeps the section. Both close
// home and picture-in-picture, and fullscreen and theater stay as they were.
TEST(PlayerControllerViewModes, ReturnToActivePlaybackShowsThePlayerOfWhatPlays) {
    struct Case {
        const char *name;
        bool playing;
        bool movie;
        ViewFlags before;
        ViewFlags after;
        int notifications;
    };
    // In the first case nothing plays, so even picture-in-picture stays on and nobody is notified.
    const Case cases[] = {
        {"nothing playing: no change",
         false,
         false,
         {.theater = true, .pip = true, .home = true, .section = ContentSection::tvGuide},
         {.theater = true, .pip = true, .home = true, .section = ContentSection::tvGuide},
         0},
        {"a live channel while the guide shows",
         true,
         false,
         {.fullscreen = true, .theater = true, .pip = true, .dedicated = true, .section = ContentSection::tvGuide},
         {.fullscreen = true, .theater = true, .home = false, .section = ContentSection::liveTv},
         1},
        {"a movie from home keeps the section",
         true,
         true,
         {.home = true, .section = ContentSection::series},
         {.dedicated = true, .home = false, .section = ContentSection::series},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        if (c.playing) publishPlayback(rig, liveChannel("ch_1"), PlaybackStatus::playing);
        // The context is what marks playback as a movie; the published channel is the same ch_1 in
        // both playing cases.
        if (c.movie) controller.m_activeVodContext = itemlessMovieContext();
        arrange(controller, c.before);
        // Publishing above can notify and make recorded calls of its own, so the count starts here
        // and the call record is cleared.
        const int before = rig.notifications();
        controller.seams.clearCalls();

        controller.returnToActivePlayback();
        EXPECT_EQ(flagsOf(controller), c.after);
        EXPECT_EQ(rig.notifications() - before, c.notifications);
        // The hidden guide stops its visible-row work only when the player is shown.
        EXPECT_EQ(controller.seams.count("cancelAllVisibleEpgRequests"), c.notifications);
    }
}

// Leaving picture-in-picture and showing the player can both happen in one call, yet listeners
// hear once, not twice. Only when the mode is off and nothing plays is there no notification.
TEST(PlayerControllerViewModes, RestoringFromPictureInPictureAlwaysTellsListenersTheFlagChanged) {
    struct Case {
        const char *name;
        bool inPip;
        bool playing;
        int notifications;
        ContentSection section;
    };
    const Case cases[] = {
        {"in picture-in-picture, nothing playing", true, false, 1, ContentSection::movies},
        {"in picture-in-picture, a channel playing", true, true, 1, ContentSection::liveTv},
        {"not in picture-in-picture, nothing playing", false, false, 0, ContentSection::movies},
        {"not in picture-in-picture, a channel playing", false, true, 1, ContentSection::liveTv},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        if (c.playing) publishPlayback(rig, liveChannel("ch_1"), PlaybackStatus::playing);
        // Starts in movies with a live channel, so a move to the player is visible as a change to
        // live TV.
        arrange(controller, {.pip = c.inPip, .section = ContentSection::movies});
        const int before = rig.notifications();

        controller.restoreFromDesktopPip();
        EXPECT_FALSE(controller.isDesktopPipMode());
        EXPECT_EQ(controller.selectedSection(), c.section);
        EXPECT_EQ(rig.notifications() - before, c.notifications);
    }
}

// Both parts are needed, a channel and a status other than idle. Paused, failed and completed
// playback still count, because the channel is still there to show.
TEST(PlayerControllerViewModes, HasActivePlaybackForPipNeedsAChannelThatIsNotIdle) {
    struct Case {
        bool channel;
        PlaybackStatus status;
        bool expected;
    };
    // The last row has the playing status but no channel, which shows that the status alone is not
    // enough.
    const Case cases[] = {
        {true, PlaybackStatus::idle, false},     {true, PlaybackStatus::opening, true},
        {true, PlaybackStatus::buffering, true}, {true, PlaybackStatus::playing, true},
        {true, PlaybackStatus::paused, true},    {true, PlaybackStatus::retrying, true},
        {true, PlaybackStatus::error, true},     {true, PlaybackStatus::completed, true},
        {false, PlaybackStatus::playing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString() + (c.channel ? " with a channel" : " without a channel"));
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        publishPlayback(rig, c.channel ? liveChannel("ch_1") : nullptr, c.status);
        EXPECT_EQ(controller.hasActivePlaybackForPip(), c.expected);
    }
}

// ---------------------------------------------------------------- closeDesktopPip

TEST(PlayerControllerViewModes, ClosingPictureInPictureStopsPlaybackAndLeavesHomeAndSectionAlone) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    publishPlayback(rig, liveChannel("ch_1"), PlaybackStatus::playing);
    // Turns every mode on, so the test shows which ones closing clears: theater,
    // picture-in-picture and the dedicated player, but not fullscreen. Home and the series section
    // are set to show that they survive.
    arrange(controller, {.fullscreen = true,
                         .theater = true,
                         .pip = true,
                         .dedicated = true,
                         .home = true,
                         .section = ContentSection::series});
    // The hold must be in place before the call, or the stop would finish at once and the state in
    // between could not be seen.
    rig.engine.script.hold("stop");

    // The call runs by itself as far as the held stop. The task is kept so that it can be finished
    // after the release.
    QCoro::Task<> closing = controller.closeDesktopPip();
    // The flags change before the stop is awaited; listeners hear once it has ended.
    EXPECT_EQ(flagsOf(controller), (ViewFlags{.fullscreen = true, .home = true, .section = ContentSection::series}));
    EXPECT_EQ(rig.engine.script.waiting("stop"), 1);
    // Read while the stop is still held, so the higher count checked later can only come from what
    // follows the release.
    const int beforeStop = rig.notifications();

    rig.engine.script.release("stop");
    runTask(std::move(closing));
    EXPECT_EQ(rig.engine.script.calls(), QStringList{"stop"});
    EXPECT_GT(rig.notifications(), beforeStop);
    EXPECT_EQ(flagsOf(controller), (ViewFlags{.fullscreen = true, .home = true, .section = ContentSection::series}));
}

// ---------------------------------------------------------------- exitDedicatedPlayback

TEST(PlayerControllerViewModes, ExitingTheDedicatedPlayerReturnsWhereItWasOpenedWithPlaybackGoingOn) {
    // The two return fields hold where the dedicated player was opened from: a section, if there
    // is one, and whether to go back to home.
    struct Case {
        const char *name;
        ViewFlags before;
        std::optional<ContentSection> returnSection;
        bool returnsToHome;
        ViewFlags after;
        QStringList commits;
        int notifications;
    };
    // Recorded calls are text that includes the arguments, so the comparison checks the exact
    // values passed and not just that a commit took place.
    const QStringList forcedNotifyingCommit = {"_commitActiveVodProgress(true, true, false)"};
    // Leaving turns theater off but keeps fullscreen. In the first case the player goes from live
    // TV back to home with movies selected; with no return section, the guide stays selected. The
    // last case has a return target too, but with the dedicated player closed it must not be used
    // and no progress is committed.
    const Case cases[] = {
        {"a movie opened from home",
         {.theater = true, .dedicated = true, .home = false, .section = ContentSection::liveTv},
         ContentSection::movies,
         true,
         {.home = true, .section = ContentSection::movies},
         forcedNotifyingCommit,
         1},
        {"an episode opened from the series section",
         {.fullscreen = true, .dedicated = true, .home = false, .section = ContentSection::series},
         ContentSection::series,
         false,
         {.fullscreen = true, .home = false, .section = ContentSection::series},
         forcedNotifyingCommit,
         1},
        {"no return section keeps the section",
         {.dedicated = true, .home = false, .section = ContentSection::tvGuide},
         std::nullopt,
         false,
         {.home = false, .section = ContentSection::tvGuide},
         forcedNotifyingCommit,
         1},
        {"dedicated player closed: nothing",
         {.theater = true, .home = false, .section = ContentSection::liveTv},
         ContentSection::movies,
         true,
         {.theater = true, .home = false, .section = ContentSection::liveTv},
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        controller.m_activeVodContext = itemlessMovieContext();
        publishPlayback(rig, liveChannel("movie_m1"), PlaybackStatus::playing);
        arrange(controller, c.before);
        controller.m_dedicatedPlaybackReturnSection = c.returnSection;
        controller.m_dedicatedPlaybackReturnsToHome = c.returnsToHome;
        // Clears earlier engine calls, so the empty list checked below speaks for the exit alone.
        rig.engine.script.clearCalls();
        const int before = rig.notifications();

        runTask(controller.exitDedicatedPlayback());
        EXPECT_EQ(flagsOf(controller), c.after);
        EXPECT_EQ(controller.seams.callsOf("_commitActiveVodProgress"), c.commits);
        EXPECT_EQ(rig.notifications() - before, c.notifications);
        // Leaving the player is not stopping: the engine gets no call, the status stays playing
        // and the movie context remains.
        EXPECT_TRUE(rig.engine.script.calls().isEmpty());
        EXPECT_EQ(controller.playback().status(), PlaybackStatus::playing);
        EXPECT_TRUE(controller.activeVodContext().has_value());
        // The return target is not used up by the exit; both values read the same afterwards.
        EXPECT_EQ(controller.dedicatedPlaybackReturnSection(), c.returnSection);
        EXPECT_EQ(controller.dedicatedPlaybackReturnsToHome(), c.returnsToHome);
    }
}

// Progress has to be committed before any flag changes. If the commit throws, the exception
// reaches the caller, the player stays open with theater on, and listeners hear nothing. Changing
// the flags first would leave a closed player behind a failed call.
TEST(PlayerControllerViewModes, AFailedProgressCommitLeavesTheDedicatedPlayerOpen) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    controller.m_activeVodContext = itemlessMovieContext();
    const ViewFlags before{.theater = true, .dedicated = true, .home = false, .section = ContentSection::liveTv};
    arrange(controller, before);
    controller.m_dedicatedPlaybackReturnSection = ContentSection::movies;
    controller.m_dedicatedPlaybackReturnsToHome = true;
    // Makes the next progress commit throw in place of a real disk error.
    controller.seams.failNext("_commitActiveVodProgress",
                              std::make_exception_ptr(io::FileSystemException("Disk full", "/vault/activity")));

    EXPECT_THROW(runTask(controller.exitDedicatedPlayback()), io::FileSystemException);
    EXPECT_EQ(flagsOf(controller), before);
    EXPECT_EQ(rig.notifications(), 0);
}

// ---------------------------------------------------------------- saved picture-in-picture bounds

PlaybackPreferences withSavedBounds(std::optional<double> left, std::optional<double> top, std::optional<double> width,
                                    std::optional<double> height) {
    // Starts from default preferences, which have no saved bounds, so a side passed as nullopt
    // ends up unset. The last two values are a width and a height, not right and bottom edges.
    PlaybackPreferences::Changes changes;
    changes.savedPipLeft = left;
    changes.savedPipTop = top;
    changes.savedPipWidth = width;
    changes.savedPipHeight = height;
    return PlaybackPreferences().copyWith(changes);
}

json::Json vaultPreferences(ControllerRig &rig) {
    // Reads the file back from disk, so it shows what the vault really wrote and not what the
    // controller holds in memory.
    return json::parse(testing::readFileBytes(rig.vault->preferencesFile())).value;
}

json::Json mirroredPreferences(ControllerRig &rig) {
    // The store keeps the preferences as a string of JSON. The key must already have been written,
    // as the value is dereferenced without a check.
    return json::parse(QStringView(std::get<QString>(*rig.store->value(preference_keys::playbackPreferences)))).value;
}

// Holding the vault write splits the save in two, so the test can see memory change first and the
// mirror wait. Writing the mirror only afterwards means that it cannot get ahead of the vault.
TEST(PlayerControllerViewModes, SavingBoundsRoundsThemWritesTheVaultThenTheMirrorAndDoesNotNotify) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.vault->script.hold("savePlaybackPreferences");

    QCoro::Task<> saving = controller.savePipWindowBounds(rectFromEdges(100.4, 200.6, 540.4, 448.6));
    // Left 100.4 rounds to 100 and top 200.6 to 201. The width is 540.4 - 100.4 = 440 and the
    // height is 448.6 - 200.6 = 248.
    const PlaybackPreferences expected = withSavedBounds(100, 201, 440, 248);
    // In memory before the vault answers; the mirror waits for the vault.
    EXPECT_EQ(controller.playbackPreferences().toJson(), expected.toJson());
    EXPECT_EQ(controller.savedPipLogicalBounds(), QRectF(100, 201, 440, 248));
    EXPECT_TRUE(rig.store->writes().isEmpty());

    rig.vault->script.release("savePlaybackPreferences");
    runTask(std::move(saving));
    EXPECT_EQ(vaultPreferences(rig), expected.toJson());
    EXPECT_EQ(rig.store->writes(), QStringList{preference_keys::playbackPreferences});
    EXPECT_EQ(mirroredPreferences(rig), expected.toJson());
    EXPECT_EQ(rig.notifications(), 0);

    // The same edges round to the bounds already held, so this call ends early and both write
    // counts stay at 1.
    runTask(controller.savePipWindowBounds(rectFromEdges(100.4, 200.6, 540.4, 448.6)));
    EXPECT_EQ(rig.vault->script.count("savePlaybackPreferences"), 1);
    EXPECT_EQ(rig.store->writes().size(), 1);
}

// Position and size are rounded separately, and the size is computed before any rounding.
TEST(PlayerControllerViewModes, SavedBoundsRoundHalvesAwayFromZeroAndTakeTheSizeFromTheGivenEdges) {
    struct Case {
        const char *name;
        QRectF bounds;
        QRectF saved;
    };
    // In the first case -0.5 becomes -1 and 10.5 becomes 11, while the sizes 439.5 and 247.5
    // become 440 and 248. In the second the width is 10 - 0.5 = 9.5, which rounds to 10; taken
    // from the rounded left edge 1 it would be 9. In the third, 20.49 and -7.49 are below a half
    // and go to 20 and -7.
    const Case cases[] = {
        {"halves away from zero", rectFromEdges(-0.5, 10.5, 439.0, 258.0), QRectF(-1, 11, 440, 248)},
        {"size from the edges as given, not from the rounded edges", rectFromEdges(0.5, 0.5, 10.0, 10.0),
         QRectF(1, 1, 10, 10)},
        {"below a half", rectFromEdges(20.49, -7.49, 460.2, 240.3), QRectF(20, -7, 440, 248)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.savePipWindowBounds(c.bounds));
        EXPECT_EQ(controller.savedPipLogicalBounds(), c.saved);
        EXPECT_EQ(vaultPreferences(rig),
                  withSavedBounds(c.saved.left(), c.saved.top(), c.saved.width(), c.saved.height()).toJson());
    }
}

TEST(PlayerControllerViewModes, BoundsWithoutAnAreaAreNotSaved) {
    // Zero width, zero height, then edges the wrong way round, which give a width of -440 and a
    // height of -248. All four are turned down before memory, vault or mirror is touched.
    const QRectF cases[] = {rectFromEdges(100, 100, 100, 348), rectFromEdges(100, 100, 540, 100),
                            rectFromEdges(540, 100, 100, 348), rectFromEdges(100, 348, 540, 100)};
    for (const QRectF &bounds : cases) {
        SCOPED_TRACE(QString("%1 x %2").arg(bounds.width()).arg(bounds.height()).toStdString());
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        runTask(controller.savePipWindowBounds(bounds));
        EXPECT_EQ(controller.savedPipLogicalBounds(), std::nullopt);
        EXPECT_TRUE(rig.vault->script.calls().isEmpty());
        EXPECT_TRUE(rig.store->writes().isEmpty());
    }
}

// Three saves overlap while the first is still being written. Each compares with the bounds in
// memory, which the first call has already set, and not with what the vault holds.
TEST(PlayerControllerViewModes, ACallWhileAnEarlierOneWritesComparesAgainstTheNewestBounds) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.vault->script.hold("savePlaybackPreferences");
    QCoro::Task<> first = controller.savePipWindowBounds(rectFromEdges(10, 20, 450, 268));
    QCoro::Task<> same = controller.savePipWindowBounds(rectFromEdges(10, 20, 450, 268));
    // Same size as before, 440 by 248, but in a new position, which is enough to need a write.
    QCoro::Task<> moved = controller.savePipWindowBounds(rectFromEdges(30, 40, 470, 288));
    // Two waiting and not three: the repeated call found its bounds already in memory and never
    // reached the vault.
    EXPECT_EQ(rig.vault->script.waiting("savePlaybackPreferences"), 2);

    rig.vault->script.release("savePlaybackPreferences");
    runTask(std::move(first));
    runTask(std::move(same));
    // All three tasks are run to their end before the files are read. The last bounds must win in
    // both copies, so the earlier save must not overwrite 30, 40 with 10, 20.
    runTask(std::move(moved));
    EXPECT_EQ(rig.vault->script.count("savePlaybackPreferences"), 2);
    EXPECT_EQ(vaultPreferences(rig), withSavedBounds(30, 40, 440, 248).toJson());
    EXPECT_EQ(mirroredPreferences(rig), withSavedBounds(30, 40, 440, 248).toJson());
}

// The vault write sits between memory and mirror, so a failure there leaves the new bounds usable
// in this session but stored in neither copy. The caller gets the exception.
TEST(PlayerControllerViewModes, AVaultFailureFailsTheSaveKeepsTheBoundsInMemoryAndSkipsTheMirror) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    rig.vault->script.failNext("savePlaybackPreferences", std::make_exception_ptr(io::FileSystemException(
                                                              "Disk full", rig.vault->preferencesFile())));

    EXPECT_THROW(runTask(controller.savePipWindowBounds(rectFromEdges(100, 100, 540, 348))), io::FileSystemException);
    EXPECT_EQ(controller.savedPipLogicalBounds(), QRectF(100, 100, 440, 248));
    // The failure comes before anything is written, so not even an empty file may be left behind.
    EXPECT_FALSE(QFileInfo::exists(rig.vault->preferencesFile()));
    EXPECT_TRUE(rig.store->writes().isEmpty());
    EXPECT_EQ(rig.notifications(), 0);
}

// A rectangle is given back only if it is complete and has an area. One missing side or a size of
// zero or less makes the whole set count as unsaved, so a caller gets no half-known window.
TEST(PlayerControllerViewModes, SavedBoundsCountOnlyWhenAllFourAreSavedWithAPositiveSize) {
    struct Case {
        const char *name;
        PlaybackPreferences preferences;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        {"all four", withSavedBounds(12, 34, 440, 248), QRectF(12, 34, 440, 248)},
        {"no left", withSavedBounds(std::nullopt, 34, 440, 248), std::nullopt},
        {"no top", withSavedBounds(12, std::nullopt, 440, 248), std::nullopt},
        {"no width", withSavedBounds(12, 34, std::nullopt, 248), std::nullopt},
        {"no height", withSavedBounds(12, 34, 440, std::nullopt), std::nullopt},
        {"zero width", withSavedBounds(12, 34, 0, 248), std::nullopt},
        {"negative height", withSavedBounds(12, 34, 440, -248), std::nullopt},
        {"none", PlaybackPreferences(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        PlayerControllerPeer &controller = rig.build();
        // The preferences go in as a whole, because savePipWindowBounds takes a full rectangle and
        // could not leave out a single side.
        runTask(controller.updatePlaybackPreferences(c.preferences));
        EXPECT_EQ(controller.savedPipLogicalBounds(), c.expected);
    }
}

TEST(PlayerControllerViewModes, ResettingTheBoundsClearsAllFourAndWritesBothCopies) {
    ControllerRig rig;
    PlayerControllerPeer &controller = rig.build();
    // A setting that has nothing to do with the window is stored along with the bounds, to show
    // that the reset clears only the four bounds and does not fall back to default preferences.
    PlaybackPreferences::Changes other;
    other.subtitleFontSize = 30;
    runTask(controller.updatePlaybackPreferences(withSavedBounds(12, 34, 440, 248).copyWith(other)));
    // Taken after the update above, so only the reset is counted.
    const int before = rig.notifications();

    runTask(controller.resetSavedPipWindowBounds());
    EXPECT_EQ(controller.savedPipLogicalBounds(), std::nullopt);
    // Defaults plus the font size, so all four bounds must be absent again, in memory as well as
    // in both stored copies.
    const json::Json expected = PlaybackPreferences().copyWith(other).toJson();
    EXPECT_EQ(controller.playbackPreferences().toJson(), expected);
    EXPECT_EQ(vaultPreferences(rig), expected);
    EXPECT_EQ(mirroredPreferences(rig), expected);
    // Unlike saving bounds, which is silent, a reset tells listeners once.
    EXPECT_EQ(rig.notifications() - before, 1);
}

} // namespace
} // namespace nimbral
