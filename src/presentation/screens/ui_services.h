#pragma once

#include "core/time/clock.h"
#include "infrastructure/playback/playback_timer.h"
#include "presentation/widgets/artwork/artwork_cache.h"

#include <memory>

namespace nimbral {

// What the views reach besides the controller, built once by start-up and handed to the shell; tests pass
// fakes of the same interfaces.
struct UiServices {
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<PlaybackTimerSource> timers;
    // The decoded artwork of channel logos and posters, at its product limits.
    std::shared_ptr<ArtworkCache> artworkCache;

    // The system clock, timers on the event loop and an empty artwork cache.
    static UiServices production();
};

} // namespace nimbral
