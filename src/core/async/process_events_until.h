#pragma once

#include <chrono>
#include <functional>

namespace nimbral::async {

// Handles the thread's events until `done()` holds or `limit` passes; whether it held. Meant for the end of the
// process, after the application's loop has returned: a quit() asked for meanwhile does not cut it short.
bool processEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds limit);

} // namespace nimbral::async
