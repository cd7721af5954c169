#pragma once

#include "application/services/import_progress.h"

#include <functional>

namespace nimbral::import_progress_relay {

// The progress callbacks a dialog hands to an import carry nothing but a number. The import keeps copies of
// its callback in several coroutine frames, and g++ 12 has those frames share the storage of a callback
// whose captures are not trivially copyable, destroying it twice; a plain number is stored inside each copy.
// UI thread only.

// A number that stands for `sink` until released.
int registerSink(std::function<void(ImportPhase phase, const QString &detail)> sink);
// Later progress for `number` goes nowhere.
void release(int number);
// Forwards to the sink of `number` while it is registered.
ImportProgress forwarderTo(int number);

} // namespace nimbral::import_progress_relay
