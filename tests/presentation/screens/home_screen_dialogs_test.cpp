/*
 * Tests how the home screen's openers fill, show and finish their dialogs. An opener builds a
 * dialog's inputs and shows it through the router; the fake presenter records the name in `shown`
 * and gives the test the inputs of the top dialog. The test then plays the user: it calls the
 * callbacks in those inputs, or closes the top dialog with a result. Openers that return a task
 * stay pending until their dialog closes, so a test closes the dialog before it runs the task to
 * its end.
 */
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/theme/l10n_bridge.h"

#include "presentation/dialogs/account/account_device_view_model.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/dialogs/settings/sources_page_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/parental_arrangement.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::FakeDialogPresenter;
using testing::runTask;

// A playlist read from a local file. rememberOnDevice is false because a new import starts with
// true, so a prefill that ignored the record would show.
SavedSourceRecord m3uRecord() {
    SavedSourceRecord::Fields fields;
    fields.sourceId = QStringLiteral("src_m3u");
    fields.playlistName = QStringLiteral("Home list");
    fields.kind = SavedSourceKind::m3uFile;
    fields.localFilePath = QStringLiteral("/media/list.m3u");
    fields.rememberOnDevice = false;
    return SavedSourceRecord(fields);
}

// The secret half of the same source, under the same id: the two addresses that the record does
// not carry.
SavedSourceSecret m3uSecret() {
    return SavedSourceSecret({.sourceId = QStringLiteral("src_m3u"),
                              .remoteM3uUrl = QStringLiteral("http://127.0.0.1:9/list.m3u"),
                              .xmltvUrl = QStringLiteral("http://127.0.0.1:9/guide.xml")});
}

// Checks where each sign-in field comes from when a source is edited, with or without its secret,
// and when a new account is added.
TEST(SourceDialogPrefillTest, XtreamSignInStartsFromTheSourceOrForANewAccountFromTheLastOne) {
    SavedSourceRecord::Fields recordFields;
    recordFields.sourceId = QStringLiteral("src_x");
    recordFields.playlistName = QStringLiteral("Provider");
    recordFields.preferredFormat = XtreamStreamFormat::hls;
    recordFields.rememberOnDevice = false;
    const SavedSourceRecord record(recordFields);
    const SavedSourceSecret secret({.sourceId = QStringLiteral("src_x"),
                                    .xtreamServerUrl = QStringLiteral("http://127.0.0.1:9"),
                                    .xtreamUsername = QStringLiteral("own"),
                                    .xtreamPassword = QStringLiteral("pw")});
    // Address, user name and format all differ from the source's own, so a value taken from the
    // wrong place fails the comparison.
    const LastXtreamAccount last{QStringLiteral("http://127.0.0.1:8"), QStringLiteral("last"),
                                 XtreamStreamFormat::mpegTs};
    // One row: what is known about the edited source, and the prefill expected from it. A row
    // without a record stands for a new account.
    struct Case {
        const char *name;
        std::optional<SavedSourceRecord> record;
        std::optional<SavedSourceSecret> secret;
        XtreamLoginPrefill expected;
    };
    // Fields that a row does not name keep their defaults, and that is part of the check. The
    // first row names no server or user name although a last account is passed in, so both must
    // stay unset.
    const Case cases[] = {
        {"editing without a secret: no fallback to the last account",
         record,
         std::nullopt,
         {.playlistName = QStringLiteral("Provider"),
          .streamFormat = XtreamStreamFormat::hls,
          .rememberOnDevice = false,
          .isEditing = true}},
        {"editing with its secret",
         record,
         secret,
         {QStringLiteral("Provider"), QStringLiteral("http://127.0.0.1:9"), QStringLiteral("own"), QStringLiteral("pw"),
          XtreamStreamFormat::hls, false, true}},
        {"a new account after a sign-in: server and user name, never the password",
         std::nullopt,
         std::nullopt,
         {.serverUrl = QStringLiteral("http://127.0.0.1:8"),
          .username = QStringLiteral("last"),
          .streamFormat = XtreamStreamFormat::mpegTs,
          .rememberOnDevice = true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(xtreamPrefill(c.record, c.secret, last) == c.expected);
    }
}

// Without a saved source the import form equals a default prefill; with one, the name and file
// path come from the record and both addresses from the secret.
TEST(SourceDialogPrefillTest, ImportStartsEmptyOrFromTheSavedPlaylist) {
    EXPECT_TRUE(importPrefill(std::nullopt, std::nullopt) == ImportPrefill{});
    // The comparison above would pass with either default, so the value itself is pinned here.
    EXPECT_TRUE(ImportPrefill{}.rememberOnDevice);
    // In order: name, playlist address, file path, guide address, remember on device, editing.
    const ImportPrefill expected{QStringLiteral("Home list"),
                                 QStringLiteral("http://127.0.0.1:9/list.m3u"),
                                 QStringLiteral("/media/list.m3u"),
                                 QStringLiteral("http://127.0.0.1:9/guide.xml"),
                                 false,
                                 true};
    EXPECT_TRUE(importPrefill(m3uRecord(), m3uSecret()) == expected);
}

// A controller on the rig's fakes, with the openers, the router and the recording presenter around
// it. No QML dialog is loaded; a test reads what would have been shown.
class HomeScreenDialogsTest : public ::testing::Test {
protected:
    // The openers take the controller and the rig's timers by reference, so they can be created
    // only after build().
    void SetUp() override {
        controller = &rig.build();
        openers.emplace(*controller, home, router, l10n, *rig.timers);
    }

    // Two channels in two categories, News and Sports, which the category tests select by name.
    void loadPlaylist() {
        controller->_applyLoadedPlaylist(DocumentBuilder()
                                             .channel(QStringLiteral("ch_1"), QStringLiteral("News"))
                                             .channel(QStringLiteral("ch_2"), QStringLiteral("Sports"))
                                             .build(),
                                         false, false, false);
    }

    // The order matters: the router is built on the home state and the presenter on the router.
    // The openers come last, so they are destroyed before everything they were given.
    ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState home;
    L10nBridge l10n{QLocale(QLocale::English)};
    DialogRouter router{home};
    FakeDialogPresenter host{router};
    std::optional<HomeScreenDialogs> openers;
    // Valid only after SetUp has filled the optional.
    HomeScreenDialogs &dialogs() { return *openers; }
};

// Follows an edit through both kinds of source: the dialog that opens, its prefill, a submit that
// is cancelled, and the close that lets the opener's task finish.
TEST_F(HomeScreenDialogsTest, EditingASourceOpensItsKindsDialogAndCompletesWhenItCloses) {
    // The opener asks the controller for the secret by source id, and this is where the fake finds
    // it. The second half of the test adds none for src_x.
    controller->secretsForEditing.insert({QStringLiteral("src_m3u"), m3uSecret()});
    // A QCoro task starts running when it is called, so the dialog is already up on the next line
    // without a turn of the event loop.
    QCoro::Task<> editing = dialogs().openEditSourceDialog(m3uRecord());
    ASSERT_EQ(host.shown, QStringList{QStringLiteral("PlaylistImportDialog")});
    const auto *inputs = host.topInputs<PlaylistImportDialogInputs>();
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->prefill.m3uUrl, QStringLiteral("http://127.0.0.1:9/list.m3u"));
    EXPECT_EQ(inputs->prefill.filePath, QStringLiteral("/media/list.m3u"));
    EXPECT_EQ(inputs->prefill.xmltvUrl, QStringLiteral("http://127.0.0.1:9/guide.xml"));
    EXPECT_TRUE(inputs->prefill.isEditing);
    EXPECT_TRUE(home.isTrackedDialogOpen());
    // The task waits for the dialog to close, not merely for it to open.
    EXPECT_FALSE(editing.isReady());
    // Submitting reloads the edited source under its own id; cancelling stops the load.
    rig.playlistLoader->script.hold(QStringLiteral("loadFromFile"));
    QCoro::Task<bool> submitted = inputs->submitFile(QStringLiteral("/media/other.m3u"), {});
    ASSERT_TRUE(controller->pendingSourceDescriptor().has_value());
    EXPECT_EQ(controller->pendingSourceDescriptor()->existingSourceId, QStringLiteral("src_m3u"));
    inputs->cancel();
    EXPECT_FALSE(controller->isPlaylistLoading());
    // The cancel has already cleared the loading state; the held call still has to be let go
    // before the submit can return, and then it reports false.
    rig.playlistLoader->script.release(QStringLiteral("loadFromFile"));
    EXPECT_FALSE(runTask(std::move(submitted)));
    // Closing comes first: the editing task cannot complete while its dialog is open.
    router.closeTop();
    runTask(std::move(editing));

    QCoro::Task<> xtream = dialogs().openEditSourceDialog(testing::savedRecord(QStringLiteral("src_x")));
    EXPECT_EQ(host.shown.last(), QStringLiteral("XtreamLoginDialog"));
    const auto *login = host.topInputs<XtreamLoginDialogInputs>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->prefill.password, std::nullopt) << "no secret in the vault";
    rig.xtream->script.hold(QStringLiteral("connectAndLoadLibrary"));
    // The same pattern for the sign-in: the held connect shows the edited source's id, and after
    // the cancel its result is no success.
    QCoro::Task<XtreamConnectResult> connecting = login->connect(testing::loopbackCredentials(), {});
    ASSERT_TRUE(controller->pendingSourceDescriptor().has_value());
    EXPECT_EQ(controller->pendingSourceDescriptor()->existingSourceId, QStringLiteral("src_x"));
    login->cancel();
    rig.xtream->script.release(QStringLiteral("connectAndLoadLibrary"));
    EXPECT_FALSE(runTask(std::move(connecting)).success);
    router.closeTop();
    runTask(std::move(xtream));
}

// The secret is read asynchronously before the dialog is shown, so the screen can go away in
// between. The opener has to notice that when it resumes.
TEST_F(HomeScreenDialogsTest, AScreenGoneWhileTheSecretIsReadOpensNothing) {
    // The hold stops the opener at the read, which makes room for dispose() before it continues.
    controller->seams.hold(QStringLiteral("getSourceSecretForEditing"));
    QCoro::Task<> editing = dialogs().openEditSourceDialog(m3uRecord());
    home.dispose();
    controller->seams.release(QStringLiteral("getSourceSecretForEditing"));
    runTask(std::move(editing));
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_FALSE(router.isAnyOpen());
}

// Only a boolean true unlocks. QVariant would convert both the text "true" and the number 1 to
// true, so a plain toBool() on the result would let the last two rows through.
TEST_F(HomeScreenDialogsTest, ARestrictedCategoryIsChosenOnlyWhenThePinDialogAnswersExactlyTrue) {
    loadPlaylist();
    testing::arrangeParental(*controller, {});
    // Locks Sports alone; News stays open for the end of the test.
    controller->m_lockedCategoryKeys.insert(PlayerController::categoryLockKey(ContentSection::liveTv, u"Sports"));
    const QString before = controller->selectedLiveCategoryId();
    struct Case {
        const char *name;
        QVariant result;
        bool selects;
    };
    const Case cases[] = {
        {"true", true, true},
        {"false", false, false},
        {"no result", QVariant(), false},
        {"the text true", QStringLiteral("true"), false},
        {"one", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the starting category. The first row leaves Sports selected, and without
        // this the rows after it would seem to have selected it too.
        controller->selectCategory(before);
        QCoro::Task<> choosing = dialogs().handleSelectCategory(QStringLiteral("Sports"));
        const auto *pin = host.topInputs<ParentalPinDialogInputs>();
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->targetName, QStringLiteral("Sports"));
        // While the PIN dialog is open, the selection must not have moved yet.
        EXPECT_EQ(controller->selectedLiveCategoryId(), before);
        router.closeTop(c.result);
        runTask(std::move(choosing));
        // Compares two booleans: Sports is selected exactly when the row says so, and a refused
        // row must leave it unselected.
        EXPECT_EQ(controller->selectedLiveCategoryId() == QStringLiteral("Sports"), c.selects);
    }

    // Forgets the PIN dialogs of the loop, so the emptiness check below speaks only of the next
    // two calls.
    host.shown.clear();
    runTask(dialogs().handleSelectCategory(QStringLiteral("News")));
    // An id that no category has is not refused: it becomes the selection as it stands, which the
    // last line checks.
    runTask(dialogs().handleSelectCategory(QStringLiteral("no_such_category")));
    EXPECT_TRUE(host.shown.isEmpty()) << "an unlocked or unknown category needs no PIN";
    EXPECT_EQ(controller->selectedLiveCategoryId(), QStringLiteral("no_such_category"));
}

// One tap handler, three outcomes by state: an unlocked session is locked at once, a locked one
// asks for the PIN, and with parental control disabled the settings open.
TEST_F(HomeScreenDialogsTest, TheParentalChipLocksAsksForThePinOrOpensSettings) {
    testing::arrangeParental(*controller, {.unlocked = true});
    runTask(dialogs().handleQuickParentalStatusTap());
    EXPECT_FALSE(controller->isParentalSessionUnlocked());
    EXPECT_TRUE(host.shown.isEmpty()) << "locking needs no dialog";

    // This second tap meets the session that the first one has just locked, so the PIN dialog
    // appears.
    QCoro::Task<> asking = dialogs().handleQuickParentalStatusTap();
    const auto *pin = host.topInputs<ParentalPinDialogInputs>();
    ASSERT_NE(pin, nullptr);
    // The PIN is asked for the session as a whole, so no target is named, unlike for a restricted
    // category.
    EXPECT_EQ(pin->targetName, std::nullopt);
    EXPECT_FALSE(asking.isReady());
    router.closeTop(true);
    runTask(std::move(asking));

    testing::arrangeParental(*controller, {.enabled = false});
    // Runs to its end while the settings are still open: this branch does not wait for its dialog,
    // as the PIN branch does.
    runTask(dialogs().handleQuickParentalStatusTap());
    const auto *settings = host.topInputs<PlaybackSettingsDialogInputs>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->initialSection, SettingsSection::playback);
    router.closeTop();
}

// Without a playlist the opener must leave no trace: no dialog, no tracking and no counted
// interaction.
TEST_F(HomeScreenDialogsTest, GlobalSearchNeedsAPlaylistAndItsChoicesSelectTheSectionFirst) {
    dialogs().openGlobalSearchDialog();
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_EQ(home.interactionCount(), 0);

    loadPlaylist();
    // Starts away from Live TV, so that the switch made by choosing a channel can be seen.
    controller->selectSection(ContentSection::movies);
    dialogs().openGlobalSearchDialog();
    EXPECT_EQ(host.shown, QStringList{QStringLiteral("global_search_dialog")});
    const auto *search = host.topInputs<GlobalSearchDialogInputs>();
    ASSERT_NE(search, nullptr);
    // Plays the user's choice of a live channel. The section has changed by the time the callback
    // returns, while the engine's open call may come later, so the test spins for it.
    search->onLiveChannel(controller->playlist()->channels().front());
    EXPECT_EQ(controller->selectedSection(), ContentSection::liveTv);
    ASSERT_TRUE(testing::spinUntil([&] { return !rig.engine.script.callsOf(QStringLiteral("open")).isEmpty(); }));
    router.closeTop();
}

// A selector works on the tracks as they were when it opened; a snapshot that arrives later must
// not change the list under the user.
TEST_F(HomeScreenDialogsTest, TrackSelectorsKeepTheTracksOfTheirOpening) {
    const ChannelPtr channel = testing::liveChannel(QStringLiteral("ch_1"));
    const MediaTrackInfo english(QStringLiteral("1"), std::nullopt, QStringLiteral("en"));
    const MediaTrackInfo french(QStringLiteral("2"), std::nullopt, QStringLiteral("fr"));
    controller->m_currentSnapshot =
        testing::snapshotOf(channel, PlaybackStatus::playing,
                            {.audioTracks = QList<MediaTrackInfo>{english, french}, .selectedAudioTrack = french});

    dialogs().openAudioTrackSelector();
    // Replaces the snapshot with one that has a single track and no selection. The inputs read
    // below must still hold two tracks, with French selected.
    controller->m_currentSnapshot =
        testing::snapshotOf(channel, PlaybackStatus::playing, {.audioTracks = QList<MediaTrackInfo>{english}});
    const auto *audio = host.topInputs<TrackSelectorDialogInputs>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->title, QStringLiteral("Select Audio Track"));
    EXPECT_EQ(audio->subtitle, QStringLiteral("Tracks reported by the active stream demuxer (2 available)"));
    EXPECT_EQ(audio->tracks.size(), 2);
    EXPECT_EQ(audio->selectedTrack, french);
    router.closeTop();

    // The current snapshot sets no subtitle tracks, and the selector opens all the same.
    dialogs().openSubtitleTrackSelector();
    const auto *subtitles = host.topInputs<TrackSelectorDialogInputs>();
    ASSERT_NE(subtitles, nullptr);
    EXPECT_EQ(subtitles->title, QStringLiteral("Select Subtitle / Caption Track"));
    EXPECT_EQ(subtitles->subtitle, QStringLiteral("Choose a subtitle track or disable captions."));
    EXPECT_EQ(subtitles->icon, TrackSelectorIcon::subtitles);
    router.closeTop();
}

// Runs the plain openers through one table, then looks closer at the account dialog and at a
// dialog opened from within another.
TEST_F(HomeScreenDialogsTest, EveryOpenerShowsItsDialogTracked) {
    loadPlaylist();
    struct Case {
        const char *name;
        std::function<void()> open;
        const char *shown;
    };
    const Case cases[] = {
        {"import", [&] { dialogs().openImportDialog(); }, "PlaylistImportDialog"},
        {"sign-in", [&] { dialogs().openXtreamLoginDialog(); }, "XtreamLoginDialog"},
        {"manage", [&] { dialogs().openManageSourcesDialog(); }, "ManageSourcesDialog"},
        {"account", [&] { dialogs().openAccountDeviceDialog(); }, "account_device_dialog"},
        {"settings", [&] { dialogs().openPlaybackSettingsDialog(); }, "nimbral_settings_dialog"},
        {"language", [&] { dialogs().openLanguagePickerDialog(); }, "language_picker_dialog"},
        {"direct stream", [&] { dialogs().openDirectStreamDialog(); }, "DirectStreamDialog"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on across the rows, so each row measures its own difference: one
        // opening and closing together add exactly 2.
        const qint64 before = home.interactionCount();
        c.open();
        ASSERT_FALSE(host.shown.isEmpty());
        EXPECT_EQ(host.shown.last(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(home.isTrackedDialogOpen());
        // Closing here also keeps the tracking check honest, since a dialog left open would
        // satisfy it for the next row.
        router.closeTop();
        EXPECT_EQ(home.interactionCount() - before, 2);
    }
    // Opens the dialog with no argument and returns its inputs, which shows the default intent.
    const auto *account = [&] {
        dialogs().openAccountDeviceDialog();
        return host.topInputs<AccountDeviceDialogInputs>();
    }();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->initialIntent, QStringLiteral("playlists"));
    // A matching name does not prove the wiring, so the view model's type and the QML file are
    // checked as well.
    EXPECT_NE(qobject_cast<AccountDeviceViewModel *>(host.top()->viewModel.get()), nullptr);
    EXPECT_EQ(host.top()->source, QUrl("qrc:/Nimbral/dialogs/account/RoutedAccountDeviceDialog.qml"));
    router.closeTop();

    // The manage-sources dialog reaches the other openers.
    dialogs().openManageSourcesDialog();
    // Calls the rename callback as the manage dialog would. The rename dialog opens on top while
    // the manage dialog stays underneath, hence the two closes at the end.
    host.topInputs<ManageSourcesDialogInputs>()->rename(m3uRecord());
    EXPECT_EQ(host.shown.last(), QStringLiteral("RenamePlaylistDialog"));
    EXPECT_EQ(host.topInputs<RenamePlaylistDialogInputs>()->initialName, QStringLiteral("Home list"));
    router.closeTop();
    router.closeTop();
}

// The guide's dialogs go through the same router, but the home state must not count them as
// tracked.
TEST_F(HomeScreenDialogsTest, TheGuidesTwoDialogsOpenUntrackedWithTheGuideChannel) {
    loadPlaylist();
    const ChannelPtr channel = testing::liveChannel(QStringLiteral("ch_1"));
    dialogs().openEpgChannelMappingDialog(channel);
    EXPECT_EQ(host.shown.last(), QStringLiteral("EpgChannelMappingDialog"));
    ASSERT_NE(host.topInputs<EpgChannelMappingDialogInputs>(), nullptr);
    // The inputs carry the very channel that was passed in.
    EXPECT_EQ(host.topInputs<EpgChannelMappingDialogInputs>()->channel, channel);
    EXPECT_FALSE(home.isTrackedDialogOpen()) << "the shortcuts stay on under the guide's dialogs";
    router.closeTop();

    QCoro::Task<> xmltv = dialogs().openXmltvConfigDialog();
    EXPECT_EQ(host.shown.last(), QStringLiteral("XmltvConfigDialog"));
    EXPECT_FALSE(home.isTrackedDialogOpen());
    // Like editing a source, this opener finishes only when its dialog closes.
    EXPECT_FALSE(xmltv.isReady());
    router.closeTop();
    runTask(std::move(xmltv));
}

// Checks the path from the settings window's sources page back to the home screen's own guide feed
// opener.
TEST_F(HomeScreenDialogsTest, TheSettingsWindowOpensTheRealGuideFeedDialogOverItself) {
    loadPlaylist();
    dialogs().openPlaybackSettingsDialog();
    ASSERT_NE(host.top(), nullptr);
    auto *settings = qobject_cast<SettingsWindowViewModel *>(host.top()->viewModel.get());
    ASSERT_NE(settings, nullptr);
    // Called on the view model, as the page's button would do; the new dialog goes on top of the
    // settings window.
    settings->sourcesPage()->configureGuideFeed();
    EXPECT_EQ(host.shown.last(), QStringLiteral("XmltvConfigDialog"));
    // The source address ties the entry to the routed QML file, which the recorded name alone
    // would not show.
    EXPECT_NE(host.top()->source.toString().indexOf(QStringLiteral("RoutedXmltvConfigDialog")), -1);
    // The first close takes the guide feed dialog, the second the settings window beneath it.
    router.closeTop();
    router.closeTop();
}

} // namespace
} // namespace nimbral
