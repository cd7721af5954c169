#pragma once

#include "presentation/screens/shortcut_table.h"

namespace nimbral::testing {

// Where the keyboard focus is when a key arrives, for the shortcut tests.
inline const FocusInfo kNoFocus{};
inline const FocusInfo kTextField{true, false, false};
inline const FocusInfo kSearchField{true, false, true};
inline const FocusInfo kButton{false, true, false};

} // namespace nimbral::testing
