#pragma once

#include "application/player_controller.h"
#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/epg_program.h"

#include <optional>

namespace nimbral {

// What one recompute of the guide reads from the controller and the clock, shared by the grid and the
// guide's toolbar so that both show the same moment.
struct GuideBuildValues {
    ChannelListPtr channels;
    // The guide's chosen channel, else the live channel playing.
    ChannelPtr guideChannel;
    // The live channel loaded; none while a movie or episode is the playback.
    ChannelPtr playingChannel;
    ChannelEpgSchedulePtr schedule;
    Instant now;
    std::optional<EpgProgram> airingProgram;
    // The selected programme, else the one playing now, else the one airing.
    std::optional<EpgProgram> shownProgram;
    Instant selectedDate;
    PlayerController::TvGuideDateListPtr availableDates;
    bool compact = false;
};

inline constexpr double kGuideCompactWidth = 1100;
inline constexpr double kGuideCompactHeight = 680;

inline bool isCompactGuidePane(double width, double height) {
    return width < kGuideCompactWidth || height < kGuideCompactHeight;
}

GuideBuildValues readGuideBuildValues(const PlayerController &controller, const Instant &now, double paneWidth,
                                      double paneHeight);

} // namespace nimbral
