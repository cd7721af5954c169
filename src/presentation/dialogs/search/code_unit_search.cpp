#include "presentation/dialogs/search/code_unit_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nimbral {

namespace {

bool sameUnits(const char16_t *a, const char16_t *b, std::size_t count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(char16_t)) == 0;
}

} // namespace

const char16_t *findCodeUnits(const char16_t *begin, const char16_t *end, const char16_t *needle,
                              std::size_t needleSize) {
    if (needleSize == 0) return begin;
    if (static_cast<std::size_t>(end - begin) < needleSize) return end;
    // Last position where a match can start.
    const char16_t *lastStart = end - needleSize;
    const char16_t *p = begin;
    const char16_t first = needle[0];
    const char16_t last = needle[needleSize - 1];
    const std::size_t middle = needleSize > 2 ? needleSize - 2 : 0;
#if defined(__SSE2__)
    // Eight starts at once: the first and the last unit must both agree before the middle is compared.
    const __m128i firstUnits = _mm_set1_epi16(static_cast<short>(first));
    const __m128i lastUnits = _mm_set1_epi16(static_cast<short>(last));
    for (; lastStart - p >= 7; p += 8) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + needleSize - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(heads, firstUnits), _mm_cmpeq_epi16(tails, lastUnits))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const char16_t *candidate = p + bit / 2;
            if (sameUnits(candidate + 1, needle + 1, middle)) return candidate;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; p <= lastStart; ++p) {
        if (p[0] == first && p[needleSize - 1] == last && sameUnits(p + 1, needle + 1, middle)) return p;
    }
    return end;
}

} // namespace nimbral
