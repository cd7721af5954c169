#pragma once

#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <chrono>

namespace nimbral {

// A fixed pause of a verification run on a timer of `timers`, so tests can let it pass at once. The run
// goes on in a later turn of the event loop, never inside the timer's own callback.
QCoro::Task<> harnessWait(PlaybackTimerSource &timers, std::chrono::milliseconds duration);

} // namespace nimbral
