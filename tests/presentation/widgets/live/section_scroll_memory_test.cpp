/*
 * Checks how scroll offsets are remembered for each content section. Each receive call names the
 * list, the selection and the section now shown, with the offset the view had until then, which
 * belongs to the section being left. The answer is a jump to the top, a target to apply after
 * layout, or neither, and it depends on the calls before.
 */
#include "presentation/widgets/live/section_scroll_memory.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The tests pass only the addresses of these three, so lists differ by identity.
const int moviesList = 1;
const int seriesList = 2;
const int newMoviesList = 3;

TEST(SectionScrollMemoryTest, MoviesThenSeriesThenMoviesRestoresTheMovieOffset) {
    SectionScrollMemory memory;
    EXPECT_FALSE(memory.receive(&moviesList, "__all__", ContentSection::movies, 0.0).targetAfterLayout);

    // 480 is saved for movies, the section being left. Series was not shown before, so its target
    // is 0 and not nullopt.
    SectionScrollMemory::Move toSeries = memory.receive(&seriesList, "__all__", ContentSection::series, 480.0);
    EXPECT_FALSE(toSeries.jumpToTop);
    EXPECT_EQ(toSeries.targetAfterLayout, 0.0);

    SectionScrollMemory::Move back = memory.receive(&moviesList, "__all__", ContentSection::movies, 96.0);
    EXPECT_EQ(back.targetAfterLayout, 480.0);
    EXPECT_EQ(memory.savedOffset(ContentSection::series), 96.0);
}

TEST(SectionScrollMemoryTest, ANewListWithTheSelectionResetToAllPutsEverySectionAtTheTop) {
    SectionScrollMemory memory;
    memory.receive(&moviesList, "Drama", ContentSection::movies, 0.0);
    memory.receive(&seriesList, "__all__", ContentSection::series, 480.0);
    memory.receive(&moviesList, "Drama", ContentSection::movies, 200.0);

    // List and selection change together within one section, which counts as a reset. It also
    // drops the 200 saved for series, so the next switch there starts at 0.
    const SectionScrollMemory::Move reset = memory.receive(&newMoviesList, "__all__", ContentSection::movies, 480.0);
    EXPECT_TRUE(reset.jumpToTop);
    EXPECT_FALSE(reset.targetAfterLayout);
    EXPECT_EQ(memory.receive(&seriesList, "__all__", ContentSection::series, 0.0).targetAfterLayout, 0.0);
    EXPECT_EQ(memory.receive(&newMoviesList, "__all__", ContentSection::movies, 0.0).targetAfterLayout, 0.0);
}

TEST(SectionScrollMemoryTest, SelectionChangesAndNewListsAloneMoveNothing) {
    SectionScrollMemory memory;
    memory.receive(&moviesList, "__all__", ContentSection::movies, 0.0);
    // Each step changes only the selection or only the list, so none of them is a reset.
    for (const auto &[list, selected] : std::vector<std::pair<const int *, QString>>{
             {&moviesList, "Drama"}, {&newMoviesList, "Drama"}, {&newMoviesList, "__all__"}}) {
        const SectionScrollMemory::Move move = memory.receive(list, selected, ContentSection::movies, 300.0);
        EXPECT_FALSE(move.jumpToTop) << selected.toStdString();
        EXPECT_FALSE(move.targetAfterLayout) << selected.toStdString();
    }
    // Detached from its scroll view, a reset list has nothing to jump and a section switch nothing to save.
    memory.receive(&moviesList, "Drama", ContentSection::movies, std::nullopt);
    EXPECT_FALSE(memory.receive(&newMoviesList, "__all__", ContentSection::movies, std::nullopt).jumpToTop);
    memory.receive(&seriesList, "__all__", ContentSection::series, std::nullopt);
    // An absent offset leaves no entry, which is not the same as a saved 0.
    EXPECT_FALSE(memory.savedOffset(ContentSection::movies));
}

TEST(SectionScrollMemoryTest, SettleClampsToTheLaidOutRangeAndSkipsTinyOrHiddenMoves) {
    // The target 480 is cut to the largest offset, 300. A move of 0.4 from the current offset is
    // too small to make, and a range of -10 counts as 0.
    EXPECT_EQ(SectionScrollMemory::settle(480, 0, 300, true), 300.0);
    EXPECT_EQ(SectionScrollMemory::settle(120, 0, 300, true), 120.0);
    EXPECT_EQ(SectionScrollMemory::settle(120.4, 120, 300, true), std::nullopt);
    EXPECT_EQ(SectionScrollMemory::settle(120, 0, 300, false), std::nullopt);
    EXPECT_EQ(SectionScrollMemory::settle(50, 20, -10, true), 0.0);
}

} // namespace
} // namespace nimbral
