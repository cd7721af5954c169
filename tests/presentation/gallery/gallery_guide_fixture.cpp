/*
 * Fills one controller with a fixed TV guide day and builds four view models over it, all kept in
 * a static holder. tvGuidePage replaces the holder, sets the clock, loads a playlist, puts
 * generated schedules into the controller's cache and then writes selection, pending request and
 * banner state directly into its fields. The view models come last, the guide first among them,
 * because the other three take it as an argument. The returned map carries bare pointers, which
 * hold until releaseGuideFixture or the next tvGuidePage call.
 */
#include "gallery_guide_fixture.h"

#include "gallery_live_fixtures.h"

#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/guide/guide_details_view_model.h"
#include "presentation/widgets/guide/guide_diagnostics_view_model.h"
#include "presentation/widgets/guide/guide_toolbar_view_model.h"
#include "presentation/widgets/guide/guide_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"

#include <array>
#include <chrono>

namespace nimbral {

namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

// Member order matters: members are destroyed in reverse, so the toolbar, diagnostics and details
// go before the guide they were given, and the rig with the controller goes last.
struct GuideFixtureHolder {
    ControllerRig rig;
    std::unique_ptr<GuideViewModel> guide;
    std::unique_ptr<GuideToolbarViewModel> toolbar;
    std::unique_ptr<GuideDiagnosticsViewModel> diagnostics;
    std::unique_ptr<GuideDetailsViewModel> details;
};

std::unique_ptr<GuideFixtureHolder> &guideHolderSlot() {
    static std::unique_ptr<GuideFixtureHolder> instance;
    return instance;
}

// Programmes from the day's local midnight to the next, lengths and titles taken in turn from `seed` on.
ChannelEpgSchedulePtr daySchedule(const QString &channelId, const QStringList &titles, int seed) {
    // One round of the eight lengths makes 450 minutes, so three rounds reach 22:30. From seed 0
    // the next two, 30 and 60, end exactly at midnight; from seed 1 they are 60 and 45, and the
    // last programme runs on to 00:15, as the loop checks only the start.
    static constexpr std::array<int, 8> kMinutes{30, 60, 45, 90, 30, 120, 15, 60};
    const Instant start = Instant::localMidnight(2025, 6, 10);
    const Instant end = Instant::localMidnight(2025, 6, 11);
    EpgProgramList programs;
    Instant at = start;
    for (int i = seed; at < end; ++i) {
        EpgProgram::Fields program;
        program.id = channelId + QStringLiteral("_") + QString::number(i);
        // titles must not be empty, since its size is the divisor. With seed 3 and five titles the
        // day opens on the fourth title and the 90-minute length.
        program.title = titles[i % titles.size()];
        program.startUtc = at;
        at = at + std::chrono::minutes(kMinutes[static_cast<std::size_t>(i) % kMinutes.size()]);
        program.endUtc = at;
        programs.emplace_back(program);
    }
    ChannelEpgSchedule::Fields schedule;
    schedule.channelId = channelId;
    schedule.programs = std::make_shared<const EpgProgramList>(std::move(programs));
    // Half an hour before the gallery's clock.
    schedule.fetchedAtUtc = Instant::fromLocalFields(2025, 6, 10, 14, 2);
    return std::make_shared<const ChannelEpgSchedule>(schedule);
}

} // namespace

void releaseGuideFixture() {
    guideHolderSlot().reset();
}

QVariantMap tvGuidePage(const AppLocalizations &, QObject &) {
    // The new holder is complete before the assignment destroys the old one, so pointers from an
    // earlier call end here.
    guideHolderSlot() = std::make_unique<GuideFixtureHolder>();
    GuideFixtureHolder &h = *guideHolderSlot();
    h.rig.clock->set(Instant::fromLocalFields(2025, 6, 10, 14, 32));
    PlayerControllerPeer &controller = h.rig.build();
    controller.applyPlaylistDocument(
        testing::DocumentBuilder()
            .title(QStringLiteral("Gallery"))
            .channelItem(liveChannel(1, "news24", "News 24", "News"))
            .channelItem(liveChannel(7, "sport1", "Sport One HD", "Sport"))
            .channelItem(liveChannel(19, "weather", "Weather Now", "News"))
            .channelItem(liveChannel(12, "kids", "Kids Planet", "Kids"))
            .channelItem(liveChannel(101, "world", "World Report", "News"))
            .channelItem(liveChannel(44, "arabic", QStringLiteral("قناة الرياضة 1"), QStringLiteral("رياضة")))
            .channelItem(liveChannel(102, "cinema", "Cinema Classics With A Name Longer Than Its Column", "Movies"))
            .channelItem(liveChannel(250, "music", "Music Box", "Music"))
            .channelItem(liveChannel(12345, "docs", "Documentary Time", "Documentary"))
            .build(),
        false);
    controller.selectSection(ContentSection::tvGuide);

    const QStringList news = {"Morning Briefing", "World at Noon", "Business Hour",
                              "Weather",          "Evening News",  "Late Headlines"};
    const QStringList sport = {"Match Day Live", "Highlights", "Goal Rush", "The Locker Room",
                               "Championship Final: Extended Coverage And Analysis"};
    const QStringList kids = {"Cartoon Club", "Science Lab", "Story Time"};
    const QStringList arabic = {QStringLiteral("نشرة الأخبار"), QStringLiteral("مباراة اليوم"),
                                QStringLiteral("ملخص الأهداف")};
    // The keys must equal channel ids in the document above. sport1 and cinema share titles, yet
    // seeds 3 and 6 make them open with 90 and 15 minutes, so their rows do not run in step.
    controller.cachedSchedules["news24"] = daySchedule("news24", news, 0);
    controller.cachedSchedules["sport1"] = daySchedule("sport1", sport, 3);
    controller.cachedSchedules["kids"] = daySchedule("kids", kids, 5);
    controller.cachedSchedules["arabic"] = daySchedule("arabic", arabic, 1);
    controller.cachedSchedules["cinema"] = daySchedule("cinema", sport, 6);
    controller.cachedSchedules["music"] = daySchedule("music", kids, 2);
    controller.cachedSchedules["docs"] = daySchedule("docs", news, 4);

    const ChannelList channels = *controller.filteredTvGuideChannels();
    PlaybackSnapshot::Fields playing;
    playing.status = PlaybackStatus::playing;
    playing.activeChannel = channels[0];
    controller.m_currentSnapshot = PlaybackSnapshot(playing);
    // channels[1] has to be sport1, whose schedule is assigned next, so the filtered list must
    // keep the document's order. The schedule and programme are written after this call, so they
    // are what remains.
    controller.selectTvGuideChannel(channels[1]);
    // The channel's own day, so the details know what airs and offer to show it.
    controller.m_guideChannelSchedule = controller.cachedSchedules["sport1"];
    const EpgProgramListPtr sportPrograms = controller.cachedSchedules["sport1"]->programs();
    // Programmes are in time order, so the first one starting after now is the next to air. At
    // 14:32 that is sport1_19 at 15:00, as sport1_18 runs from 14:15.
    for (const EpgProgram &program : *sportPrograms)
        if (program.startUtc() > h.rig.clock->now()) {
            controller.m_selectedProgram = program;
            break;
        }
    // One row still waits for its schedule; "world" has none.
    controller.m_visibleEpgInFlight.insertOrAssign(QStringLiteral("weather"), std::make_shared<OperationToken>(1));
    controller.m_manualEpgMappings.insertOrAssign(QStringLiteral("news24"), QStringLiteral("news24.guide"));
    // Both banners over the grid.
    controller.m_epgErrorMessage = QStringLiteral("Failed to load EPG for this channel.");
    controller.m_isShowingStaleEpg = true;
    controller.setDiagnosticsEnabled(true);
    controller.setEpgDiagnosticsExpanded();

    // Takes the rig's own clock, so the guide works from the same fixed 14:32.
    h.guide = std::make_unique<GuideViewModel>(controller, *L10nBridge::provided(), h.rig.clock, *h.rig.timers);
    h.toolbar = std::make_unique<GuideToolbarViewModel>(controller, *h.guide, *L10nBridge::provided(),
                                                        GuideToolbarViewModel::Hooks{});
    h.diagnostics = std::make_unique<GuideDiagnosticsViewModel>(controller, *h.guide);
    h.details = std::make_unique<GuideDetailsViewModel>(controller, *h.guide, *L10nBridge::provided());
    return {{"guide", QVariant::fromValue(h.guide.get())},
            {"toolbar", QVariant::fromValue(h.toolbar.get())},
            {"diagnostics", QVariant::fromValue(h.diagnostics.get())},
            {"details", QVariant::fromValue(h.details.get())}};
}

} // namespace nimbral
