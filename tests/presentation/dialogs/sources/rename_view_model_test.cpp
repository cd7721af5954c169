/*
 * Tests the rename dialog as the home screen's opener shows it, from typing to the saved index.
 * SetUp opens the dialog and keeps the opener's task, which ends once the dialog has closed. The
 * tests hold or fail the vault's index save to see the dialog while it is saving or after a
 * failure.
 */
#include "presentation/dialogs/sources/rename_view_model.h"

#include "presentation/dialogs/dialog_openers_fixture.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::runTask;
using testing::spinUntil;

// The rename dialog opened by the home screen's opener for the saved source "src_a".
class RenameViewModelTest : public testing::DialogOpenersFixture {
protected:
    // The records have to be there before the opener is called, because it is given the first of
    // them.
    void SetUp() override {
        DialogOpenersFixture::SetUp();
        controller->m_savedSourceRecords = {testing::savedRecord(u"src_a"_qs)};
        opened.emplace(openers->openRenamePlaylistDialog(controller->savedSources().front()));
        rename = topViewModel<RenameViewModel>();
        ASSERT_NE(rename, nullptr);
    }

    // Needs at least one saved record, since front() on an empty list is undefined.
    QString savedName() const { return controller->savedSources().front().playlistName(); }

    // The open dialog's task. A test moves it out and runs it after closing the dialog, so it can
    // be used once.
    std::optional<QCoro::Task<>> opened;
    RenameViewModel *rename = nullptr;
};

TEST_F(RenameViewModelTest, ABlankNameIsRefusedUntilTypingAndATrimmedNameRenamesAndClosesWithTrue) {
    EXPECT_EQ(rename->name(), u"Saved src_a"_qs);
    // Three spaces are blank after trimming, so the submit stops before any save.
    rename->setName(u"   "_qs);
    rename->submit();
    EXPECT_EQ(rename->error(), u"Enter a Playlist Name (e.g. Home IPTV or Family)."_qs);
    EXPECT_FALSE(rename->isSaving());
    EXPECT_TRUE(rig.vault->script.callsOf(u"saveIndex"_qs).isEmpty());

    rename->setName(u"  Family  "_qs);
    EXPECT_EQ(rename->error(), QString()) << "typing clears the error";
    // The held save keeps isSaving() true, so the second submit and the cancel below both meet a
    // rename in progress.
    rig.vault->script.hold(u"saveIndex"_qs);
    rename->submit();
    EXPECT_TRUE(rename->isSaving());
    rename->submit();
    rename->cancel();
    EXPECT_TRUE(router.isAnyOpen()) << "Cancel does nothing while saving";
    rig.vault->script.release(u"saveIndex"_qs);
    runTask(std::move(*opened));
    EXPECT_FALSE(router.isAnyOpen());
    EXPECT_EQ(savedName(), u"Family"_qs);
    EXPECT_EQ(rig.vault->script.callsOf(u"saveIndex"_qs).size(), 1) << "one rename for the second submit";
}

TEST_F(RenameViewModelTest, ARefusalARemovedSourceOrAFailedSaveLeavesTheDialogUsableWithItsError) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the source was removed meanwhile", [&] { controller->m_savedSourceRecords.clear(); }},
        {"the source index cannot be saved",
         [&] {
             rig.vault->script.failNext(u"saveIndex"_qs, std::make_exception_ptr(std::runtime_error("disk full")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        rename->setName(u"Family"_qs);
        rename->submit();
        // The failure arrives later; isSaving() turning false marks its end.
        ASSERT_TRUE(spinUntil([&] { return !rename->isSaving(); }));
        EXPECT_EQ(rename->error(), u"Could not rename playlist."_qs);
        EXPECT_TRUE(router.isAnyOpen());
        // Puts the record back for the next case and for the last part of the test.
        controller->m_savedSourceRecords = {testing::savedRecord(u"src_a"_qs)};
    }
    // The failed save is the last case, so its log entry is the latest.
    EXPECT_TRUE(rig.logger.entries().last().message().contains(u"disk full"_qs)) << "the failure is logged";

    rig.vault->script.hold(u"saveIndex"_qs);
    rename->submit();
    ASSERT_TRUE(rename->isSaving());
    // Unlike cancel(), close() works during a save. The save is still held here, so the opener's
    // task ends without waiting for it.
    rename->close();
    runTask(std::move(*opened));
    EXPECT_FALSE(router.isAnyOpen()) << "the Close icon works while saving";
}

} // namespace
} // namespace nimbral
