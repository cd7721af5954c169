/*
 * Runs the guide's view model against a controller with a fixed clock and timers that a test fires
 * by hand. GuideScene builds the set: a playlist, the guide section, the time, then the view
 * model, whose reports of visible rows land in a list. Scroll metrics arm a debounce timer and
 * firing it gives at most one report, while controller changes lead to a recompute that settle()
 * waits for. Fields written directly on the controller announce nothing, so those tests call
 * recompute() or push another event afterwards. Pixel positions follow from 4 pixels a minute and
 * rows 70 high.
 */
#include "presentation/widgets/guide/guide_view_model.h"

#include "core/async/run_detached.h"
#include "domain/models/epg_test_support.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/guide/guide_test_rows.h"
#include "support/controller/controller_rig.h"
#include "support/controller/guide_fixtures.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/scoped_time_zone.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using epg_test::local;
using testing::ControllerRig;
using testing::kDebounce;
using testing::ManualTimerSource;
using testing::PlayerControllerPeer;
using testing::ScopedTimeZone;

// A controller showing the guide over `channelCount` channels "c0", "c1", ... at a fixed local time, and the
// guide's view model over it with every report recorded.
class GuideScene {
public:
    // The section is selected and the clock set before the view model exists, so it starts on a
    // visible guide at the wanted time and the set-up adds no reports. The sink holds a reference
    // to reports, which therefore has to outlive vm.
    explicit GuideScene(int channelCount, const Instant &now = local(2025, 6, 10, 14, 30)) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(testing::guideChannels(channelCount), false);
        controller.selectSection(ContentSection::tvGuide);
        rig.clock->set(now);
        vm = std::make_unique<GuideViewModel>(controller, l10n, rig.clock, timers, testing::recordReports(reports));
    }
    // Detached tasks may still be using the controller, so they run to their end first; the view
    // model then goes while the controller, clock and timers it was given are still alive.
    ~GuideScene() {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        vm.reset();
    }

    PlayerControllerPeer &controller() { return rig.controller(); }
    // Rows count in the filtered list, so a search or a category changes which channel a row
    // number gives.
    ChannelPtr channel(int row) { return (*rig.controller().filteredTvGuideChannels())[row]; }
    void settle() {
        ASSERT_TRUE(testing::spinUntil([&] { return !vm->isRecomputePending(); }));
    }
    // A grid of 1500 × 900 whose timeline viewport is 1000 wide.
    void layOut() {
        // At this size the pane is not compact and the channel column is 264 wide; 1264 less 264
        // gives the 1000 that the scroll targets are worked out with.
        vm->setPaneSize(1500, 900);
        vm->gridLaidOut(1264);
    }
    QVariant role(int row, GuideRowsModel::Role role) const {
        GuideRowsModel &rows = *vm->rows();
        return rows.data(rows.index(row), role);
    }

    // Members are destroyed in reverse order, so the zone, declared first, is restored last, and
    // vm, declared last, goes before what it refers to.
    ScopedTimeZone zone{"UTC0"};
    ControllerRig rig;
    L10nBridge l10n{QLocale(QLocale::English)};
    ManualTimerSource timers;
    QList<QStringList> reports;
    std::unique_ptr<GuideViewModel> vm;
};

TEST(GuideViewModelTest, RowsReportedOnScreen) {
    struct Case {
        const char *name;
        int channels;
        bool laidOut;
        double contentY, viewportHeight;
        int first, last;
    };
    // The last row is first + ceil(viewport / 70) + 2, cut at the last channel: 520 gives 0 + 8 +
    // 2 = 10, and offset 6650 gives 95 + 9 + 2 = 106, cut to 99. Before layout the first twelve
    // channels stand in, or fewer if the list is shorter.
    const Case cases[] = {
        {"before layout, 5 channels", 5, false, 0, 0, 0, 4},
        {"before layout, 30 channels", 30, false, 0, 0, 0, 11},
        {"offset 350, viewport 600", 100, true, 350, 600, 5, 16}, // 5 + ceil(600 / 70) + 2
        {"viewport 0 counts as 520", 100, true, 0, 0, 0, 10},
        {"the last row clamps", 100, true, 6650, 600, 95, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideScene scene(c.channels);
        // The metrics come before the pane is shown, so the immediate report already uses them and
        // no timer has to fire.
        scene.vm->setScrollMetrics(c.contentY, c.viewportHeight, c.laidOut);
        scene.vm->paneShown(); // the first frame reports at once
        ASSERT_EQ(scene.reports.size(), 1);
        EXPECT_EQ(scene.reports[0], testing::channelIds(c.first, c.last));
        EXPECT_EQ(scene.vm->lastSignature(), QStringLiteral("null:%1_%2:").arg(c.first).arg(c.last) +
                                                 testing::channelIds(c.first, c.last).join(u','));
    }
}

TEST(GuideViewModelTest, AnEmptyGuideReportsAnEmptyListEveryTime) {
    // With no rows there is no signature to compare with, so the second empty list is not held
    // back as a repeat. The first comes from paneShown, the second from the debounce.
    GuideScene scene(0);
    scene.vm->paneShown();
    scene.vm->setScrollMetrics(0, 600, true);
    ASSERT_TRUE(scene.timers.fire(kDebounce));
    EXPECT_EQ(scene.reports, (QList<QStringList>{{}, {}}));
    EXPECT_EQ(scene.vm->lastSignature(), std::nullopt);
}

TEST(GuideViewModelTest, ReportsGoOutOnlyWhenTheRowsOrTheSourceChange) {
    GuideScene scene(100);
    GuideViewModel &vm = *scene.vm;
    vm.setScrollMetrics(350, 600, true);
    vm.paneShown();
    ASSERT_EQ(scene.reports.size(), 1);

    // A burst of scrolling is one report, 80 ms after its last step.
    vm.setScrollMetrics(360, 600, true);
    // Offset 360 would still give row 5, but 700 and 710 give row 10. The report uses the metrics
    // as they are when the timer fires: 10 to 10 + 9 + 2 = 21.
    vm.setScrollMetrics(700, 600, true);
    vm.setScrollMetrics(710, 600, true);
    EXPECT_EQ(scene.timers.interval(kDebounce), std::chrono::milliseconds(80));
    ASSERT_TRUE(scene.timers.fire(kDebounce));
    EXPECT_FALSE(scene.timers.isActive(kDebounce));
    ASSERT_EQ(scene.reports.size(), 2);
    EXPECT_EQ(scene.reports[1], testing::channelIds(10, 21));

    // Scrolling within the same rows sends nothing.
    vm.setScrollMetrics(720, 600, true);
    // 720 / 70 is still row 10, so the signature equals the last one and the report is dropped
    // although the timer did fire.
    ASSERT_TRUE(scene.timers.fire(kDebounce));
    EXPECT_EQ(scene.reports.size(), 2);

    // Another source with the same rows does.
    scene.controller().m_activeSourceId = QStringLiteral("src_other");
    // The source id was written without a signal, and the next report picks it up. Offset 725
    // stays in row 10 and serves to arm the timer.
    vm.setScrollMetrics(725, 600, true);
    ASSERT_TRUE(scene.timers.fire(kDebounce));
    ASSERT_EQ(scene.reports.size(), 3);
    // Fourteen characters end inside the range 10_21, enough to show the new source with the old
    // first row.
    EXPECT_EQ(vm.lastSignature()->left(14), QStringLiteral("src_other:10_2"));

    // Hiding cancels the pending report and forgets the signature, so showing again sends the same rows.
    vm.setScrollMetrics(730, 600, true);
    scene.controller().selectSection(ContentSection::liveTv);
    EXPECT_FALSE(scene.timers.isActive(kDebounce));
    EXPECT_EQ(vm.lastSignature(), std::nullopt);
    scene.controller().selectSection(ContentSection::tvGuide);
    // Coming back through the section does not report at once, as paneShown does; the same rows go
    // out through the debounce.
    scene.settle();
    ASSERT_TRUE(scene.timers.fire(kDebounce));
    ASSERT_EQ(scene.reports.size(), 4);
    EXPECT_EQ(scene.reports[3], testing::channelIds(10, 21));
}

TEST(GuideViewModelTest, NothingIsReportedWhileTheDashboardCoversTheGuide) {
    GuideScene scene(10);
    scene.vm->paneShown();
    scene.controller().m_isHomeOpen = true;
    // Offset 70 moves the first row from 0 to 1, so an unchanged signature cannot explain the
    // missing report: the open dashboard is looked at when the timer fires.
    scene.vm->setScrollMetrics(70, 600, true); // queued before the controller says anything
    ASSERT_TRUE(scene.timers.fire(kDebounce));
    EXPECT_EQ(scene.reports.size(), 1);
}

TEST(GuideViewModelTest, TheFirstFramePutsNowAtTwentyEightPercent) {
    struct Case {
        const char *name;
        int hour, minute;
        double target;
    };
    // At 4 pixels a minute 00:10 is 40, which less 280 falls below 0, and 23:50 is 5720, whose
    // 5440 lies past the last offset that still fills the viewport, 4760.
    const Case cases[] = {
        {"14:30", 14, 30, 3200}, // 3480 − 0.28 × 1000
        {"00:10", 0, 10, 0},     // 40 − 280, clamped
        {"23:50", 23, 50, 4760}, // the end of the axis: 5760 − 1000
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuideScene scene(3, local(2025, 6, 10, c.hour, c.minute));
        // In place before the layout, so a request from the layout and one from the first frame
        // would both be counted.
        QSignalSpy scrolls(scene.vm.get(), &GuideViewModel::scrollHeaderTo);
        scene.layOut();
        scene.vm->paneShown();
        // The condition cannot come true, so this turns the event loop for 20 ms and gives a
        // second scroll time to show itself.
        testing::spinUntil([] { return false; }, std::chrono::milliseconds(20)); // the layout's own request
        ASSERT_EQ(scrolls.size(), 1);
        EXPECT_DOUBLE_EQ(scrolls[0][0].toDouble(), c.target);
        EXPECT_FALSE(scrolls[0][1].toBool());
    }
}

TEST(GuideViewModelTest, AGridLaidOutAfterTheFirstFrameStillLandsOnNowOnce) {
    GuideScene scene(3);
    QSignalSpy scrolls(scene.vm.get(), &GuideViewModel::scrollHeaderTo);
    scene.vm->paneShown(); // no grid yet: the list was empty, say
    EXPECT_EQ(scrolls.size(), 0);
    EXPECT_FALSE(scene.vm->hasScrolledToNow());

    // The layout supplies the missing viewport width, but its request has to come in a later turn
    // of the loop, hence the count of 0 right after the call.
    scene.layOut();
    EXPECT_EQ(scrolls.size(), 0) << "after the frame, not inside the layout";
    ASSERT_TRUE(testing::spinUntil([&] { return scrolls.size() == 1; }));
    EXPECT_DOUBLE_EQ(scrolls[0][0].toDouble(), 3200);
    EXPECT_FALSE(scrolls[0][1].toBool());

    // The landing happens once, so a later change of width leaves the scroll position alone.
    scene.vm->gridLaidOut(1300);
    testing::spinUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(scrolls.size(), 1);
}

TEST(GuideViewModelTest, AJumpToNowAnimatesThenBringsTheGuideChannelsRowIntoView) {
    GuideScene scene(100);
    GuideViewModel &vm = *scene.vm;
    scene.layOut();
    vm.setScrollMetrics(0, 600, true);
    vm.paneShown();
    // Attached after the first frame, so the unanimated landing it caused is not in the counts
    // below.
    QSignalSpy header(&vm, &GuideViewModel::scrollHeaderTo);
    QSignalSpy rows(&vm, &GuideViewModel::scrollRowsTo);

    // Row 2 is fully in view: only the header moves.
    scene.controller().selectTvGuideChannel(scene.channel(2));
    // Row 2 spans 140 to 210, inside the 0 to 600 on screen.
    scene.controller().jumpTvGuideToNow();
    scene.settle();
    ASSERT_EQ(header.size(), 1);
    EXPECT_DOUBLE_EQ(header[0][0].toDouble(), 3200);
    EXPECT_TRUE(header[0][1].toBool());
    EXPECT_EQ(rows.size(), 0);

    // Row 40 is not: 2800 − 0.3 × 600.
    scene.controller().selectTvGuideChannel(scene.channel(40));
    // The target leaves 180 of the 600 above the row. The view model's own row offset stays 0,
    // since no view feeds the scroll back to it.
    scene.controller().jumpTvGuideToNow();
    scene.settle();
    EXPECT_EQ(header.size(), 2);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 2620);

    // Asked while hidden, the jump waits for the guide to be shown.
    scene.controller().selectSection(ContentSection::liveTv);
    scene.controller().jumpTvGuideToNow();
    scene.settle();
    EXPECT_EQ(header.size(), 2);
    scene.controller().selectSection(ContentSection::tvGuide);
    scene.settle();
    ASSERT_EQ(header.size(), 3);
    EXPECT_TRUE(header[2][1].toBool());
}

TEST(GuideViewModelTest, RowFlagsAndTexts) {
    GuideScene scene(3);
    PlayerControllerPeer &controller = scene.controller();
    PlaybackSnapshot::Fields playing;
    playing.status = PlaybackStatus::playing;
    playing.activeChannel = scene.channel(0);
    controller.m_currentSnapshot = PlaybackSnapshot(playing);
    controller.m_guideChannel = scene.channel(1);
    controller.m_manualEpgMappings.insertOrAssign(QStringLiteral("c2"), QStringLiteral("guide.c2"));
    // The playback, the guide channel and the mapping were put straight into the controller's
    // fields, with no signal, so the rows have to be recomputed by hand.
    scene.vm->recompute();

    using R = GuideRowsModel;
    EXPECT_EQ(scene.role(0, R::BadgeRole), "PLAYING");
    EXPECT_EQ(scene.role(0, R::WatchToolTipRole), "Return to Live TV");
    EXPECT_EQ(scene.role(1, R::BadgeRole), "SELECTED");
    // The two escapes are the Unicode isolates that keep a name's own writing direction from
    // disturbing the sentence around it.
    EXPECT_EQ(scene.role(1, R::WatchToolTipRole), "Watch \u2068Channel c1\u2069");
    EXPECT_EQ(scene.role(2, R::BadgeRole), "");
    EXPECT_EQ(scene.role(0, R::NumberTextRole), "1");
    EXPECT_EQ(scene.role(2, R::GroupRole), "News");
    EXPECT_FALSE(scene.role(1, R::HasMappingRole).toBool());
    EXPECT_TRUE(scene.role(2, R::HasMappingRole).toBool());

    // A new guide channel is a dataChanged on the two rows it touches, not a reset.
    QSignalSpy resets(scene.vm->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(scene.vm->rows(), &QAbstractItemModel::dataChanged);
    controller.m_guideChannel = scene.channel(2);
    scene.vm->recompute();
    EXPECT_EQ(resets.size(), 0);
    // Rows 1 and 2 are neighbours but are told separately: one loses the badge, the other gains
    // it, and row 0 stays as it was.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(scene.role(2, R::BadgeRole), "SELECTED");
}

TEST(GuideViewModelTest, RowTimelinesCellsAndPlaceholders) {
    GuideScene scene(3, local(2025, 6, 10, 10, 15));
    PlayerControllerPeer &controller = scene.controller();
    // Row 0 and row 1: 10:00–10:30 airing, 09:30–10:00 ended, 12:00–12:30 ahead.
    const EpgProgramListPtr programs = testing::programsFrom(local(2025, 6, 10, 9, 30), 6);
    // Both rows share one list, so the selected programme occurs in both; that gives the later
    // check, that c0 does not mark it chosen, its meaning.
    for (const char *id : {"c0", "c1"})
        controller.cachedSchedules[id] =
            testing::storedSchedule(QStringLiteral("k"), QString::fromLatin1(id), scene.rig.clock->now(), programs);
    controller.m_guideChannel = scene.channel(1);
    controller.m_selectedProgram = (*programs)[1];
    scene.layOut();
    // Offset 2000 shows 2000 to 3000, and cells are kept for 220 more on either side, 1780 to
    // 3220.
    scene.vm->setHorizontalOffset(2000);
    scene.vm->recompute();

    using R = GuideRowsModel;
    const QVariantList cells = scene.role(1, R::CellsRole).toList();
    ASSERT_EQ(cells.size(), 6); // 09:30 at x 2280 .. 12:00 at 2880, all inside 1780 .. 3220
    const QVariantMap ended = cells[0].toMap();
    const QVariantMap airing = cells[1].toMap();
    EXPECT_EQ(ended[QStringLiteral("x")].toDouble(), 2280);
    // A half hour is 120 wide, of which 2 are the gap to the next cell.
    EXPECT_EQ(ended[QStringLiteral("width")].toDouble(), 118);
    EXPECT_TRUE(ended[QStringLiteral("ended")].toBool());
    EXPECT_FALSE(ended[QStringLiteral("chosen")].toBool());
    EXPECT_EQ(airing[QStringLiteral("timeRange")].toString(), QString::fromUtf8("10:00 – 10:30"));
    EXPECT_TRUE(airing[QStringLiteral("airing")].toBool());
    EXPECT_EQ(airing[QStringLiteral("nowBadge")].toString(), "NOW");
    EXPECT_DOUBLE_EQ(airing[QStringLiteral("progress")].toDouble(), 0.5);
    EXPECT_TRUE(airing[QStringLiteral("chosen")].toBool());
    EXPECT_FALSE(airing[QStringLiteral("ended")].toBool());
    // The same programme in the row that is not selected is not chosen.
    EXPECT_FALSE(scene.role(0, R::CellsRole).toList()[1].toMap()[QStringLiteral("chosen")].toBool());
    EXPECT_EQ(scene.role(0, R::PlaceholderRole), "");

    // Scrolling sideways drops the cells that leave the margin; the row is told.
    QSignalSpy changes(scene.vm->rows(), &QAbstractItemModel::dataChanged);
    scene.vm->setHorizontalOffset(2800); // keeps x + w from 2580: 10:30 onwards
    // The 10:00 cell ends at 2400 + 118 = 2518 and drops out, while 10:30 ends at 2638 and stays,
    // so 4 of 6 are left. Rows 0 and 1 are told; row 2 has no cells to lose.
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(scene.role(1, R::CellsRole).toList().size(), 4);
    scene.vm->setHorizontalOffset(2810); // the same cells: nothing to tell
    EXPECT_EQ(changes.size(), 2);

    // No programmes: loading while the row's load runs, else nothing known.
    EXPECT_EQ(scene.role(2, R::PlaceholderRole), "No program information available for this time slot.");
    controller.m_guideChannel = scene.channel(2);
    controller.m_isLoadingEpg = true;
    scene.vm->recompute();
    EXPECT_EQ(scene.role(2, R::PlaceholderRole), "Loading schedule...");
    EXPECT_TRUE(scene.role(2, R::IsLoadingRole).toBool());
}

TEST(GuideViewModelTest, TheFrameOfTodayAndOfAnotherDay) {
    GuideScene scene(1, local(2025, 6, 10, 23, 59));
    const GuideFrame &frame = scene.vm->frame();
    EXPECT_TRUE(frame.today);
    // 23:59 lies at 5756, but the pill stops at 5704, 56 before the end of the axis at 5760.
    EXPECT_DOUBLE_EQ(frame.pillLeft, 5704);
    EXPECT_EQ(frame.nowText, "23:59");
    EXPECT_EQ(frame.slotLabels.size(), 48);
    EXPECT_EQ(frame.channelHeader, "CHANNEL");
    EXPECT_EQ(frame.resizeToolTip, "Drag to resize Channel column");

    scene.rig.clock->set(local(2025, 6, 11, 0, 5)); // the selected day stays the 10th while it has programmes
    scene.controller().m_chosenTvGuideDate = local(2025, 6, 10);
    scene.vm->recompute();
    EXPECT_DOUBLE_EQ(scene.vm->frame().pillLeft, 0);
}

TEST(GuideViewModelTest, CompactPanesCapTheColumnAndTheDragKeepsItsRange) {
    GuideScene scene(1);
    GuideViewModel &vm = *scene.vm;
    vm.setPaneSize(1500, 900);
    EXPECT_DOUBLE_EQ(vm.columnWidth(), 264);
    vm.dragColumnHandle(200);
    // 264 + 200 would be 464; the column stops at 340.
    EXPECT_DOUBLE_EQ(vm.columnWidth(), 340);
    vm.setPaneSize(1000, 900);
    // The column follows the pane's size at once, while the frame's compact flag comes with the
    // recompute, so the test settles before reading it.
    EXPECT_DOUBLE_EQ(vm.columnWidth(), 224);
    scene.settle();
    EXPECT_TRUE(vm.frame().compact);
    EXPECT_TRUE(vm.buildValues().compact);
    vm.setPaneSize(1500, 600); // short panes are compact too
    scene.settle();
    EXPECT_TRUE(vm.buildValues().compact);
}

TEST(GuideViewModelTest, TheSearchTextReachesTheFieldWhenItChangesElsewhere) {
    GuideScene scene(3);
    QSignalSpy adopted(scene.vm.get(), &GuideViewModel::searchTextAdopted);
    scene.vm->searchEdited(QStringLiteral("c1"));
    // Text that came from the field is not sent back to it, as that would rewrite the field while
    // the user types.
    EXPECT_EQ(adopted.size(), 0) << "the field's own edit";
    scene.controller().setSearchQuery(QString(), ContentSection::tvGuide);
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_EQ(adopted[0][0].toString(), "");

    // The clear buttons empty the field and the search, and leave the category.
    scene.controller().selectCategory(QStringLiteral("News"));
    scene.vm->searchEdited(QStringLiteral("c2"));
    scene.vm->clearSearch();
    ASSERT_EQ(adopted.size(), 2);
    EXPECT_EQ(adopted[1][0].toString(), "");
    EXPECT_EQ(scene.controller().tvGuideSearchQuery(), "");
    EXPECT_EQ(scene.controller().selectedTvGuideCategoryId(), "News");
}

} // namespace
} // namespace nimbral
