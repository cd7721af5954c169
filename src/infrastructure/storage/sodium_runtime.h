#pragma once

namespace nimbral {

// Initialises libsodium once per process, from any thread; false when the library cannot start, in which
// case no key, random value or seal may be produced.
bool sodiumReady();

} // namespace nimbral
