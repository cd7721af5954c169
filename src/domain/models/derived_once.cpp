#include "domain/models/derived_once.h"

#include <array>
#include <cstdint>

namespace nimbral::detail {

std::mutex &derivationMutex(const void *value) {
    static std::array<std::mutex, 64> mutexes;
    // Records lie a few dozen bytes apart: mix the address so neighbours take different locks.
    const auto address = reinterpret_cast<std::uintptr_t>(value);
    const std::uint64_t mixed = static_cast<std::uint64_t>(address >> 3) * 0x9E3779B97F4A7C15ULL;
    return mutexes[static_cast<std::size_t>(mixed >> 58)];
}

} // namespace nimbral::detail
