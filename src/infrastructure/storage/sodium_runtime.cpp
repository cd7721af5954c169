/*
 * Runs sodium_init under a once_flag and keeps its outcome, which later calls return.
 */
#include "infrastructure/storage/sodium_runtime.h"

#include <mutex>
#include <sodium.h>

namespace nimbral {

bool sodiumReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

} // namespace nimbral
