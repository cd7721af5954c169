#pragma once

#include <cstddef>

namespace nimbral {

// Position of the first occurrence of needle in [begin, end), compared unit by unit, or end when there is none
// (begin for an empty needle). Fast on long ranges: the search walks the global search's text index, stored as
// UTF-16 or, where every unit is below U+0100, one byte a unit.
const char16_t *findCodeUnits(const char16_t *begin, const char16_t *end, const char16_t *needle,
                              std::size_t needleSize);
const char *findCodeUnits(const char *begin, const char *end, const char *needle, std::size_t needleSize);

// The same with the processor's baseline vector instructions only, whatever else it offers.
const char16_t *findCodeUnitsBaseline(const char16_t *begin, const char16_t *end, const char16_t *needle,
                                      std::size_t needleSize);
const char *findCodeUnitsBaseline(const char *begin, const char *end, const char *needle, std::size_t needleSize);

} // namespace nimbral
