#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nimbral::bench {

// splitmix64: cheap and well spread, so generated names, groups and values vary like real catalogues, and
// the same seed always gives the same input.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed = 0) : m_state(seed) {}

    void reseed(uint64_t seed) { m_state = seed; }
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    int pick(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <std::size_t N> std::string_view pickOf(const std::array<std::string_view, N> &values) {
        return values[static_cast<std::size_t>(pick(static_cast<int>(N)))];
    }

private:
    uint64_t m_state;
};

} // namespace nimbral::bench
