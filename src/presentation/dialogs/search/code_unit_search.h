#pragma once

#include <cstddef>

namespace nimbral {

// Position of the first occurrence of needle in [begin, end), compared unit by unit, or end when there is none
// (begin for an empty needle). Fast on long ranges: the search walks the global search's text index.
const char16_t *findCodeUnits(const char16_t *begin, const char16_t *end, const char16_t *needle,
                              std::size_t needleSize);

} // namespace nimbral
