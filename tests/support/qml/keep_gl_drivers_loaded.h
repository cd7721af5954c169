#pragma once

#include "infrastructure/desktop/gl_driver_pin.h"

namespace nimbral::testing {

// Call while a window is open, so Mesa's own leaks stay recognisable at exit.
using nimbral::keepGlDriversLoaded;

} // namespace nimbral::testing
