/*
 * Tests the manage dialog's view model over a controller on fakes, with the dialog's exits
 * replaced by entries in a call list. Removal is the exception: it goes through the openers to the
 * router, so the tests answer a confirmation that is really open. Row actions return nothing to
 * wait on and run as detached tasks, so the tests spin until none is running before they check the
 * controller. Where the moment in between matters, a seam is held and released later.
 */
#include "presentation/dialogs/sources/manage_sources_view_model.h"

#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_openers_fixture.h"
#include "presentation/dialogs/sources/remove_source_confirmation.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::runTask;
using testing::spinUntil;

// The manage dialog's view model over a controller on fakes with two saved sources, "src_a" active.
class ManageSourcesViewModelTest : public testing::DialogOpenersFixture {
protected:
    // The base SetUp comes first because it provides the controller. The records and the active id
    // are in place before open(), so a new view model starts from two rows.
    void SetUp() override {
        DialogOpenersFixture::SetUp();
        controller->m_savedSourceRecords = {testing::savedRecord(u"src_a"_qs),
                                            testing::savedRecord(u"src_b"_qs, SavedSourceKind::m3uFile)};
        controller->m_activeSourceId = u"src_a"_qs;
        controller->refreshResult = true;
    }

    // Builds the view model with callbacks that write to calls, in the order they are run.
    // Emplacing destroys the one from an earlier open(), so a reference returned before that is no
    // longer valid.
    ManageSourcesViewModel &open() {
        ManageSourcesDialogInputs inputs;
        inputs.rename = [this](SavedSourceRecord record) {
            calls.append(QStringLiteral("rename ") + record.sourceId());
        };
        inputs.edit = [this](SavedSourceRecord record) { calls.append(QStringLiteral("edit ") + record.sourceId()); };
        inputs.addXtreamAccount = [this] { calls.append(u"add xtream"_qs); };
        inputs.addM3uPlaylist = [this] { calls.append(u"add m3u"_qs); };
        inputs.confirmRemove = [this](SavedSourceRecord record) {
            return openers->confirmRemoveSource(std::move(record));
        };
        viewModel.emplace(
            *controller, inputs, [this] { calls.append(u"close"_qs); }, *l10n);
        return *viewModel;
    }

    // Lets the queued recompute run.
    static void settle() { QCoreApplication::processEvents(); }

    // Optional because it is built by open(), after SetUp has filled the controller.
    std::optional<ManageSourcesViewModel> viewModel;
    QStringList calls;
};

TEST_F(ManageSourcesViewModelTest, RowsFollowTheControllerAndRefreshingDisablesTheActiveRow) {
    ManageSourcesViewModel &manage = open();
    ASSERT_EQ(manage.rows()->rowCount(), 2);
    EXPECT_FALSE(manage.isEmpty());
    EXPECT_TRUE(manage.rows()->rows()[0].isActive);

    // The flags are raised one at a time and lowered again, so each is shown to mark the active
    // row by itself. The other row has to stay unmarked both times.
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background refresh" : "import");
        (background ? controller->m_isBackgroundRefreshing : controller->m_isPlaylistLoading) = true;
        emit controller->changed();
        settle();
        EXPECT_TRUE(manage.rows()->rows()[0].isRefreshing);
        EXPECT_FALSE(manage.rows()->rows()[1].isRefreshing);
        (background ? controller->m_isBackgroundRefreshing : controller->m_isPlaylistLoading) = false;
        emit controller->changed();
        settle();
        EXPECT_FALSE(manage.rows()->rows()[0].isRefreshing);
    }

    // The loaded document still carries a provider account when the saved records are cleared. The
    // dialog is empty all the same, because emptiness follows the saved records.
    controller->m_playlist =
        testing::DocumentBuilder()
            .xtreamAccountInfo(XtreamAccountInfo(u"Active"_qs, std::nullopt, true, 1, 2, false, {}, std::nullopt))
            .build();
    controller->m_savedSourceRecords.clear();
    emit controller->changed();
    settle();
    EXPECT_TRUE(manage.isEmpty());
    EXPECT_EQ(manage.texts().value(u"empty"_qs).toString(), u"No accounts or playlists saved yet."_qs);
    manage.addM3uPlaylist();
    EXPECT_EQ(calls, (QStringList{u"close"_qs, u"add m3u"_qs})) << "the buttons still work, closing first";
}

TEST_F(ManageSourcesViewModelTest, RefreshOnAnotherRowActivatesItFirstAndSelectKeepsTheDialogOpen) {
    ManageSourcesViewModel &manage = open();
    // src_a is already active, so this is a refresh and nothing more. The load of another source's
    // user activity is the sign of a switch, and it must be missing.
    manage.refresh(u"src_a"_qs);
    ASSERT_TRUE(spinUntil([&] { return async::runningDetachedTasks() == 0; }));
    EXPECT_TRUE(controller->seams.callsOf(u"_loadAndActivateUserActivityForSource"_qs).isEmpty()) << "no switch";
    EXPECT_EQ(controller->seams.callsOf(u"refreshCurrentSource"_qs),
              QStringList{u"refreshCurrentSource(silent=false)"_qs});

    // With the refresh held, the test can look between the two steps: the seam has one waiter, and
    // src_b is already the active source.
    controller->seams.hold(u"refreshCurrentSource"_qs);
    manage.refresh(u"src_b"_qs);
    ASSERT_TRUE(spinUntil([&] { return controller->seams.waiting(u"refreshCurrentSource"_qs) == 1; }));
    EXPECT_EQ(controller->activeSourceId(), u"src_b"_qs) << "the row is active before its refresh";
    controller->seams.release(u"refreshCurrentSource"_qs);
    ASSERT_TRUE(spinUntil([&] { return async::runningDetachedTasks() == 0; }));

    // The refresh left src_b active, so selecting src_a is a switch back.
    manage.select(u"src_a"_qs);
    ASSERT_TRUE(spinUntil([&] { return async::runningDetachedTasks() == 0; }));
    settle();
    EXPECT_EQ(controller->activeSourceId(), u"src_a"_qs);
    EXPECT_TRUE(manage.rows()->rows()[0].isActive);
    EXPECT_TRUE(calls.isEmpty()) << "select stays open";

    // Rename opens over the dialog and records no close, while edit closes the dialog first. One
    // list shows both, in order.
    manage.rename(u"src_b"_qs);
    manage.edit(u"src_b"_qs);
    EXPECT_EQ(calls, (QStringList{u"rename src_b"_qs, u"close"_qs, u"edit src_b"_qs}));
}

TEST_F(ManageSourcesViewModelTest, TheCloudButtonStaysPressableWhileSyncingAndEachPressIsOneReload) {
    ManageSourcesViewModel &manage = open();
    EXPECT_EQ(manage.cloudLabel(), u"Cloud Reload"_qs);
    // Held so that both presses below are still pending when they are counted.
    controller->seams.hold(u"reloadCompanionAndPlaylists"_qs);
    controller->m_companionState = controller->m_companionState.copyWith({.isSyncing = true});
    emit controller->changed();
    settle();
    EXPECT_TRUE(manage.cloudSyncing());
    EXPECT_EQ(manage.cloudLabel(), u"Cloud Syncing..."_qs);
    // A button that ignored presses while syncing would leave no waiter, and one that merged them
    // would leave one. Two waiters mean one reload for each press.
    manage.reloadCloud();
    manage.reloadCloud();
    EXPECT_EQ(controller->seams.waiting(u"reloadCompanionAndPlaylists"_qs), 2);
    EXPECT_TRUE(calls.isEmpty());
    // Lets the two held reloads go on before the fixture is torn down.
    controller->seams.releaseAll();
}

TEST_F(ManageSourcesViewModelTest, RemoveAsksFirstAndOnlyExactlyTrueRemoves) {
    ManageSourcesViewModel &manage = open();
    struct Case {
        const char *name;
        QVariant answer;
        bool removes;
    };
    // The text "true" would pass QVariant::toBool(), so that case pins the check on the answer's
    // type. The case that removes comes last, since the others need src_b to be there.
    const Case cases[] = {
        {"Cancel", false, false},
        {"the barrier", QVariant(), false},
        {"the text true", u"true"_qs, false},
        {"Remove Source", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The question is on top of the router as soon as remove() returns. The source itself goes
        // after the answer, in a detached task.
        manage.remove(u"src_b"_qs);
        const auto *question = topViewModel<RemoveSourceConfirmation>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->message(), u"Remove \"\u2068Saved src_b\u2069\" (\u2068127.0.0.1\u2069) from this "
                                       u"PC?\n\nSaved sign-in details and cached playlist "
                                       u"data for this source will be deleted."_qs);
        EXPECT_EQ(controller->savedSources().size(), 2u) << "nothing goes before the answer";
        // Closing the dialog with a value is what gives the answer; the invalid QVariant stands
        // for a dismissal without a choice.
        router.closeTop(c.answer);
        ASSERT_TRUE(spinUntil([&] { return async::runningDetachedTasks() == 0; }));
        EXPECT_EQ(controller->savedSources().size(), c.removes ? 1u : 2u);
    }
}

} // namespace
} // namespace nimbral
