/*
 * Collects the values the guide pane is built from in one pass over the controller, with the given
 * time and pane size.
 */
#include "presentation/widgets/guide/guide_build_values.h"

namespace nimbral {

GuideBuildValues readGuideBuildValues(const PlayerController &controller, const Instant &now, double paneWidth,
                                      double paneHeight) {
    GuideBuildValues values;
    values.channels = controller.filteredTvGuideChannels();
    values.guideChannel = controller.selectedGuideChannel();
    // Left empty while a VOD context is active, as the active channel is then not taken for a
    // guide channel.
    if (!controller.activeVodContext()) values.playingChannel = controller.currentSnapshot().activeChannel();
    values.schedule = controller.guideChannelSchedule();
    values.now = now;
    if (values.schedule) values.airingProgram = values.schedule->nowPlayingAt(now);
    // The user's selected program wins, then the controller's current one, then what the guide
    // channel's schedule airs at now; without a schedule the last is empty too.
    values.shownProgram = controller.selectedProgram();
    if (!values.shownProgram) values.shownProgram = controller.nowPlayingProgram();
    if (!values.shownProgram) values.shownProgram = values.airingProgram;
    values.selectedDate = controller.selectedTvGuideDate();
    values.availableDates = controller.availableTvGuideDates();
    values.compact = isCompactGuidePane(paneWidth, paneHeight);
    return values;
}

} // namespace nimbral
