/*
 * Drives a ChannelListViewModel against a controller from a test rig and checks the rows, texts,
 * empty states and model signals that come out. A test loads a playlist document, asks for the
 * view model, changes something through the view model or the controller, waits for the recompute
 * that the change posts, then reads roles or counts signals. The order matters: the controller has
 * to exist before the view model is built on it, and results of a change are only compared once no
 * recompute is pending. Where signals are counted, the spies are attached after the view model is
 * built, so its first fill of the rows is left out.
 */
#include "core/async/run_detached.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/live/channel_list_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::DocumentBuilder;
using testing::PlayerControllerPeer;

// Holds what the view model is built from, and builds the view model itself only on demand, so a
// test can first put the controller into the state that it wants seen from the start.
class ChannelListViewModelTest : public ::testing::Test {
protected:
    // Call this before viewModel(), which takes its controller from the same rig. The returned
    // peer lets tests write fields such as m_guideChannel and cachedSchedules directly.
    PlayerControllerPeer &controllerWith(PlaylistDocumentPtr document) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(std::move(document), false);
        return controller;
    }

    ChannelListViewModel &viewModel() {
        if (!m_viewModel)
            m_viewModel = std::make_unique<ChannelListViewModel>(
                rig.controller(), homeState, l10n, rig.clock,
                [this](ChannelPtr channel) { openedGuides << (channel ? channel->id() : QStringLiteral("<none>")); });
        return *m_viewModel;
    }

    // Lets the posted recompute run.
    void settle() {
        ASSERT_TRUE(testing::spinUntil([&] { return !viewModel().isRecomputePending(); }));
    }

    // Reads through the model's data(), the way a view would, so the value passes the same role
    // lookup.
    QVariant role(int row, ChannelRowsModel::Role role) {
        ChannelRowsModel &rows = *viewModel().rows();
        return rows.data(rows.index(row), role);
    }

    // Detached tasks get the chance to finish while the view model and the rig are both still
    // alive. The view model then goes before the members it was built from.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        m_viewModel.reset();
    }

    // These are declared ahead of m_viewModel because it is constructed from them. Members are
    // destroyed in reverse order, so they outlive it.
    ControllerRig rig;
    HomeScreenState homeState;
    L10nBridge l10n{QLocale(QLocale::English)};
    // Filled by the guide callback in call order, so one comparison checks both which guides were
    // opened and their sequence.
    QStringList openedGuides;

private:
    std::unique_ptr<ChannelListViewModel> m_viewModel;
};

// Ids are a, b and c in row order, with a different category each. The category is what a row
// shows as its second line while no programme is airing.
PlaylistDocumentPtr threeChannels(PlaylistSourceType type = PlaylistSourceType::remoteUrl) {
    return DocumentBuilder().sourceType(type).channel("a", "News").channel("b", "Sport").channel("c", "Kids").build();
}

TEST_F(ChannelListViewModelTest, RowsCountStripAndTexts) {
    controllerWith(threeChannels());
    ChannelListViewModel &vm = viewModel();

    ASSERT_EQ(vm.rows()->rowCount(), 3);
    // The number text counts from one and is padded to four digits, so row 0 reads "0001".
    EXPECT_EQ(role(0, ChannelRowsModel::NumberTextRole), "0001");
    EXPECT_EQ(role(1, ChannelRowsModel::NameRole), "Channel b");
    EXPECT_EQ(role(1, ChannelRowsModel::SecondLineRole), "Sport");
    // U+2068 and U+2069 are Unicode directional isolates. They keep a right-to-left channel name
    // from reordering the sentence around it.
    EXPECT_EQ(role(2, ChannelRowsModel::GuideToolTipRole), "Inspect TV Guide for \u2068Channel c\u2069");
    EXPECT_EQ(vm.texts().showingCount, "Showing 3 of 3 channels");
    EXPECT_EQ(vm.texts().guideButton, "TV Guide");
    EXPECT_FALSE(vm.isSyntheticBenchmark());
    EXPECT_EQ(vm.emptyState(), ChannelListViewModel::EmptyState::None);
}

// Mixes a synthetic and a plain channel in one synthetic document. The badge follows the
// document's source type, while the blank logo follows the flag on the channel: the plain one
// still gets an image source.
TEST_F(ChannelListViewModelTest, SyntheticDocumentShowsTheBenchmarkBadgeAndItsLogosNeverLoad) {
    Channel::Fields fields;
    fields.id = "s1";
    fields.name = "Synthetic 1";
    fields.logoUrl = "https://cdn.example/real-looking.png";
    fields.isSynthetic = true;
    Channel::Fields plain;
    plain.id = "p1";
    plain.name = "Plain";
    plain.logoUrl = "https://cdn.example/plain.png";
    PlaylistDocument::Fields document;
    document.sourceType = PlaylistSourceType::syntheticBenchmark;
    document.channels = std::make_shared<const ChannelList>(
        ChannelList{std::make_shared<const Channel>(fields), std::make_shared<const Channel>(plain)});
    controllerWith(std::make_shared<const PlaylistDocument>(std::move(document)));

    ChannelListViewModel &vm = viewModel();
    EXPECT_TRUE(vm.isSyntheticBenchmark());
    EXPECT_EQ(vm.texts().syntheticBadge, "Synthetic 10K Benchmark");
    EXPECT_EQ(role(0, ChannelRowsModel::LogoSourceRole), "");
    EXPECT_TRUE(role(1, ChannelRowsModel::LogoSourceRole).toString().startsWith("image://art/76/"));
}

TEST_F(ChannelListViewModelTest, AFavouriteToggleIsOneDataChangedAndNoReset) {
    controllerWith(threeChannels());
    ChannelListViewModel &vm = viewModel();
    QSignalSpy resets(vm.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(vm.rows(), &QAbstractItemModel::dataChanged);

    vm.toggleFavoriteRow(1);
    settle();

    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The first two arguments of dataChanged are the top-left and bottom-right index. Both being
    // row 1 means that no neighbouring row was announced as changed.
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changes.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_TRUE(role(1, ChannelRowsModel::IsFavoriteRole).toBool());
    EXPECT_EQ(role(1, ChannelRowsModel::FavoriteToolTipRole), "Remove from Favorites");
    EXPECT_TRUE(rig.controller().favoriteChannelIds().contains("b"));
    EXPECT_EQ(rig.controller().currentSnapshot().activeChannel(), nullptr) << "a favourite toggle plays nothing";
}

// Rows common to the old and new length are overwritten, and only the difference in length is
// removed or inserted at the tail. A view therefore never sees a model reset.
TEST_F(ChannelListViewModelTest, ANewListReplacesTheRowsInPlaceWithoutAReset) {
    controllerWith(DocumentBuilder()
                       .channel("a", "News")
                       .channel("b", "Sport")
                       .channel("c", "Sport")
                       .channel("d", "Kids")
                       .channel("e", "Sport")
                       .build());
    ChannelListViewModel &vm = viewModel();
    ChannelRowsModel &rows = *vm.rows();
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy replacing(&rows, &ChannelRowsModel::rowsAboutToBeReplaced);
    QSignalSpy replaced(&rows, &ChannelRowsModel::rowsReplaced);
    using Range = std::pair<int, int>;
    // One step of the walk through the categories. An empty optional means that the signal must
    // not be sent at all.
    struct Case {
        const char *category;
        QStringList ids;
        std::optional<Range> removedRows, insertedRows, changedRows;
    };
    // The cases depend on their order, since each starts from the rows the previous one left.
    // Going from five rows to the three of Sport removes rows 3 to 4 and changes 0 to 2. Going
    // from the single News row back to five inserts rows 1 to 4 and changes only row 0.
    const Case cases[] = {
        {"Sport", {"b", "c", "e"}, Range{3, 4}, std::nullopt, Range{0, 2}},
        {"Kids", {"d"}, Range{1, 2}, std::nullopt, Range{0, 0}},
        {"News", {"a"}, std::nullopt, std::nullopt, Range{0, 0}},
        {"__all__", {"a", "b", "c", "d", "e"}, std::nullopt, Range{1, 4}, Range{0, 0}},
    };
    // Gives the first and last row of the latest signal. dataChanged carries two indexes up front,
    // while rowsRemoved and rowsInserted carry a parent index and then two ints, so the type of
    // the second argument tells them apart.
    const auto range = [](const QSignalSpy &spy) -> std::optional<Range> {
        if (spy.isEmpty()) return std::nullopt;
        const QList<QVariant> &last = spy.constLast();
        if (last.at(0).canConvert<QModelIndex>() && last.at(1).canConvert<QModelIndex>())
            return Range{last.at(0).toModelIndex().row(), last.at(1).toModelIndex().row()};
        return Range{last.at(1).toInt(), last.at(2).toInt()};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        // Clearing makes the counts below belong to one case. The reset spy is left out on purpose
        // of this list, so its final check covers the whole walk.
        for (QSignalSpy *spy : {&removed, &inserted, &changed, &replacing, &replaced})
            spy->clear();
        rig.controller().selectCategory(QString::fromLatin1(c.category));
        settle();
        QStringList ids;
        for (int row = 0; row < rows.rowCount(); ++row)
            ids << role(row, ChannelRowsModel::ChannelIdRole).toString();
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(range(removed), c.removedRows);
        EXPECT_EQ(range(inserted), c.insertedRows);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(range(changed), c.changedRows);
        // The replace pair is expected once per switch, even for News, where one row takes the
        // place of another and nothing is inserted or removed.
        EXPECT_EQ(replacing.count(), 1);
        EXPECT_EQ(replaced.count(), 1);
    }
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ChannelListViewModelTest, PlayingGuideChannelHasThePlayingLookAndAnAccentGuideGlyph) {
    PlayerControllerPeer &controller = controllerWith(threeChannels());
    const ChannelPtr b = (*controller.filteredChannels())[1];
    PlaybackSnapshot::Fields playing;
    playing.status = PlaybackStatus::playing;
    playing.activeChannel = b;
    // Both fields are set before the view model exists, so its first computation already sees them
    // and no settle() is needed.
    controller.m_currentSnapshot = PlaybackSnapshot(playing);
    controller.m_guideChannel = b;
    ChannelListViewModel &vm = viewModel();

    EXPECT_TRUE(role(1, ChannelRowsModel::IsPlayingRole).toBool());
    EXPECT_TRUE(role(1, ChannelRowsModel::IsGuideSelectedRole).toBool());
    EXPECT_EQ(role(1, ChannelRowsModel::BackgroundRole).value<QColor>(), QColor(0xFF162C3D));
    EXPECT_EQ(role(1, ChannelRowsModel::NameWeightRole).toInt(), 600);
    EXPECT_EQ(role(1, ChannelRowsModel::GuideGlyphColorRole).value<QColor>(), Theme::accent());
    EXPECT_EQ(role(0, ChannelRowsModel::GuideGlyphColorRole).value<QColor>(), Theme::muted());

    QSignalSpy changes(vm.rows(), &QAbstractItemModel::dataChanged);
    controller.m_guideChannel = (*controller.filteredChannels())[2];
    // Writing the field directly sends no signal, so the change has to be announced by hand. Rows
    // 1 and 2 are not merged into one range: two signals are expected.
    emit controller.changed();
    settle();
    EXPECT_EQ(changes.count(), 2) << "the old and the new guide row";
    EXPECT_TRUE(role(2, ChannelRowsModel::IsGuideSelectedRole).toBool());
}

TEST_F(ChannelListViewModelTest, RowsReadTheCachedScheduleAtTheClocksTime) {
    PlayerControllerPeer &controller = controllerWith(threeChannels());
    const Instant now = rig.clock->now();
    EpgProgram::Fields airing;
    airing.id = "p1";
    airing.title = "Evening News";
    // The programme runs from ten minutes before the clock's time to twenty minutes after it, so
    // it is airing when the rows are first read.
    airing.startUtc = now + std::chrono::minutes(-10);
    airing.endUtc = now + std::chrono::minutes(20);
    ChannelEpgSchedule::Fields schedule;
    schedule.channelId = "a";
    schedule.programs = std::make_shared<const EpgProgramList>(EpgProgramList{EpgProgram(airing)});
    controller.cachedSchedules["a"] = std::make_shared<const ChannelEpgSchedule>(schedule);
    ChannelListViewModel &vm = viewModel();

    EXPECT_EQ(role(0, ChannelRowsModel::SecondLineRole), "Evening News");
    EXPECT_EQ(role(0, ChannelRowsModel::NowLabelRole), "Now:");
    EXPECT_TRUE(role(0, ChannelRowsModel::SecondLineIsNowRole).toBool());

    // Moves the clock exactly onto the programme's end. The end is exclusive, so the row falls
    // back to its category, "News".
    rig.clock->advance(std::chrono::minutes(20));
    QSignalSpy changes(vm.rows(), &QAbstractItemModel::dataChanged);
    emit controller.changed();
    settle();
    EXPECT_EQ(changes.count(), 1) << "a new minute reads the second lines again";
    EXPECT_EQ(role(0, ChannelRowsModel::SecondLineRole), "News");
}

TEST_F(ChannelListViewModelTest, EmptyStatesBySearchText) {
    PlayerControllerPeer &controller = controllerWith(threeChannels());
    ChannelListViewModel &vm = viewModel();

    controller.setSearchQuery("zzz", ContentSection::liveTv);
    settle();
    EXPECT_EQ(vm.emptyState(), ChannelListViewModel::EmptyState::Search);
    EXPECT_EQ(vm.texts().emptyMessage, "No channels match \"\u2068zzz\u2069\".");
    // The total still counts the channels that the search hides.
    EXPECT_EQ(vm.texts().showingCount, "Showing 0 of 3 channels");

    vm.clearSearch();
    settle();
    EXPECT_EQ(controller.liveSearchQuery(), "");
    EXPECT_EQ(vm.emptyState(), ChannelListViewModel::EmptyState::None);
}

// A query of blanks does not count as a search, so the empty list is explained by the category and
// not by a quoted string of spaces.
TEST_F(ChannelListViewModelTest, AQueryOfSpacesOverNoChannelsShowsTheCategoryMessage) {
    PlayerControllerPeer &controller = controllerWith(DocumentBuilder().build());
    ChannelListViewModel &vm = viewModel();
    controller.setSearchQuery("   ", ContentSection::liveTv);
    settle();
    EXPECT_EQ(vm.emptyState(), ChannelListViewModel::EmptyState::Category);
    EXPECT_EQ(vm.texts().emptyMessage, "No channels in this category.");
}

TEST_F(ChannelListViewModelTest, SearchEditsReachTheControllerAndOnlyOutsideChangesComeBack) {
    PlayerControllerPeer &controller = controllerWith(threeChannels());
    ChannelListViewModel &vm = viewModel();
    QSignalSpy adopted(&vm, &ChannelListViewModel::searchTextAdopted);
    vm.setSearchFocused(true);

    // Settling after every keystroke gives each edit the chance to come back from the controller.
    // None may be adopted, as that would overwrite the text while the user is typing.
    for (const QString &typed : QStringList{"c", "ch", "cha"}) {
        vm.searchEdited(typed);
        settle();
    }
    EXPECT_EQ(controller.liveSearchQuery(), "cha");
    EXPECT_EQ(adopted.count(), 0);

    // This query did not come through searchEdited(), so it is adopted even though the search
    // field still has the focus.
    controller.setSearchQuery("Channel b", ContentSection::liveTv);
    settle();
    ASSERT_EQ(adopted.count(), 1);
    EXPECT_EQ(adopted.at(0).at(0).toString(), "Channel b");
}

TEST_F(ChannelListViewModelTest, GuideButtonsOpenTheRowsChannelOrThePlayingOneElseTheGuideChannel) {
    PlayerControllerPeer &controller = controllerWith(threeChannels());
    ChannelListViewModel &vm = viewModel();

    // Row 2 gives "c". With nothing playing, toggleGuide() takes the guide channel, "a". Once "b"
    // plays, it wins although the guide channel is still "a".
    vm.openGuideForRow(2);
    controller.m_guideChannel = (*controller.filteredChannels())[0];
    vm.toggleGuide();
    PlaybackSnapshot::Fields playing;
    playing.status = PlaybackStatus::playing;
    playing.activeChannel = (*controller.filteredChannels())[1];
    controller.m_currentSnapshot = PlaybackSnapshot(playing);
    vm.toggleGuide();

    EXPECT_EQ(openedGuides, QStringList({"c", "a", "b"}));
}

TEST_F(ChannelListViewModelTest, ARowPlaysItsChannel) {
    PlayerControllerPeer &controller = controllerWith(threeChannels());
    viewModel().selectRow(2);
    // Playback starts asynchronously, so the test waits for an active channel. The assertion also
    // guards the dereference that follows.
    ASSERT_TRUE(testing::spinUntil([&] { return controller.currentSnapshot().activeChannel() != nullptr; }));
    EXPECT_EQ(controller.currentSnapshot().activeChannel()->id(), "c");
}

} // namespace
} // namespace nimbral
