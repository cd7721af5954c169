/*
 * Finds a needle in text of one-byte or two-byte units. The entry functions settle empty and
 * overlong needles, then choose a vector routine by processor, or the plain loop where the build
 * has none. A vector routine tests a whole block of start positions by the needle's first and last
 * unit, compares the middle only where both agree, and leaves the last few starts to the plain
 * loop. The inner routines rely on a needle of at least one unit that fits the range.
 */
#include "presentation/dialogs/search/code_unit_search.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// SSE2 is part of x86-64 itself, so the baseline routines need no check at run time; only AVX2
// does.
#define NIMBRAL_SEARCH_SIMD 1
#endif

namespace nimbral {

namespace {

// Needles of one or two units have no middle, so a count of zero counts as equal without a memcmp.
template <typename Unit> bool sameUnits(const Unit *a, const Unit *b, std::size_t count) {
    return count == 0 || std::memcmp(a, b, count * sizeof(Unit)) == 0;
}

// Tries each start up to the last one where the needle still fits: five units and a needle of two
// give starts 0 to 3. The block search may hand over a p just past that last start; the loop then
// does not run and the result is end.
template <typename Unit>
const Unit *findFrom(const Unit *p, const Unit *end, const Unit *needle, std::size_t needleSize) {
    const Unit *lastStart = end - needleSize;
    // The test keeps the unsigned subtraction from wrapping to a huge count for a one-unit needle.
    const std::size_t middle = needleSize > 2 ? needleSize - 2 : 0;
    for (; p <= lastStart; ++p) {
        if (p[0] == needle[0] && p[needleSize - 1] == needle[needleSize - 1] && sameUnits(p + 1, needle + 1, middle))
            return p;
    }
    return end;
}

#if defined(NIMBRAL_SEARCH_SIMD)

// Many starts at once: the first and the last unit of the needle must both agree before the middle is
// compared. A match mask has one bit per byte, so two per UTF-16 unit.
#define NIMBRAL_FIND_BLOCKS(VECTOR, LOAD, SET1, CMPEQ, AND, MOVEMASK, UNIT_BYTES)                                      \
    const std::size_t middle = needleSize > 2 ? needleSize - 2 : 0;                                                    \
    constexpr std::ptrdiff_t kLanes = sizeof(VECTOR) / (UNIT_BYTES);                                                   \
    const VECTOR firstUnits = SET1(static_cast<decltype(+needle[0])>(needle[0]));                                      \
    const VECTOR lastUnits = SET1(static_cast<decltype(+needle[0])>(needle[needleSize - 1]));                          \
    const auto *lastStart = end - needleSize;                                                                          \
    for (; lastStart - p >= kLanes - 1; p += kLanes) {                                                                 \
        const VECTOR heads = LOAD(reinterpret_cast<const VECTOR *>(p));                                                \
        const VECTOR tails = LOAD(reinterpret_cast<const VECTOR *>(p + needleSize - 1));                               \
        auto mask = static_cast<unsigned>(MOVEMASK(AND(CMPEQ(heads, firstUnits), CMPEQ(tails, lastUnits))));           \
        while (mask != 0) {                                                                                            \
            const int bit = __builtin_ctz(mask);                                                                       \
            const auto *candidate = p + bit / (UNIT_BYTES);                                                            \
            if (sameUnits(candidate + 1, needle + 1, middle)) return candidate;                                        \
            mask &= ~((UNIT_BYTES) == 1 ? 1u << bit : 3u << bit);                                                      \
        }                                                                                                              \
    }                                                                                                                  \
    return findFrom(p, end, needle, needleSize);

// Eight starts a block. The loop needs seven more starts after p, so the load of the tails ends at
// or before end. A hit at unit 3 sets mask bits 6 and 7: the lowest bit, 6, halves to 3, and if
// the middle differs both bits are cleared before the next candidate. Taking the lowest bit first
// is what makes the result the first occurrence.
const char16_t *findWideSse2(const char16_t *p, const char16_t *end, const char16_t *needle, std::size_t needleSize) {
    NIMBRAL_FIND_BLOCKS(__m128i, _mm_loadu_si128, _mm_set1_epi16, _mm_cmpeq_epi16, _mm_and_si128, _mm_movemask_epi8, 2)
}

// Sixteen starts a block. One mask bit stands for one unit here, so the bit number is the offset
// itself and a failed candidate clears a single bit.
const char *findNarrowSse2(const char *p, const char *end, const char *needle, std::size_t needleSize) {
    NIMBRAL_FIND_BLOCKS(__m128i, _mm_loadu_si128, _mm_set1_epi8, _mm_cmpeq_epi8, _mm_and_si128, _mm_movemask_epi8, 1)
}

// The target attribute allows AVX2 in this function alone, while the rest of the file keeps the
// build's own settings. Call it only after hasAvx2 returns true: on a processor without AVX2 its
// instructions would fault. Sixteen starts a block.
__attribute__((target("avx2"))) const char16_t *findWideAvx2(const char16_t *p, const char16_t *end,
                                                             const char16_t *needle, std::size_t needleSize) {
    NIMBRAL_FIND_BLOCKS(__m256i, _mm256_loadu_si256, _mm256_set1_epi16, _mm256_cmpeq_epi16, _mm256_and_si256,
                        _mm256_movemask_epi8, 2)
}

// Thirty-two starts a block, filling all 32 bits of the mask. A range of 40 units and a needle of
// 5 have 36 starts: one block takes 32 and the plain loop the other four. The same rule about
// hasAvx2 applies.
__attribute__((target("avx2"))) const char *findNarrowAvx2(const char *p, const char *end, const char *needle,
                                                           std::size_t needleSize) {
    NIMBRAL_FIND_BLOCKS(__m256i, _mm256_loadu_si256, _mm256_set1_epi8, _mm256_cmpeq_epi8, _mm256_and_si256,
                        _mm256_movemask_epi8, 1)
}

#undef NIMBRAL_FIND_BLOCKS

// Read once at start-up, so a search pays no guard for it.
const bool kHasAvx2 = [] {
    // This runs during static initialisation, when the processor data may not be set up yet. A
    // search from an earlier initialiser reads false and takes the baseline routine, with the same
    // result.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

bool hasAvx2() {
    return kHasAvx2;
}

#endif

} // namespace

const char16_t *findCodeUnits(const char16_t *begin, const char16_t *end, const char16_t *needle,
                              std::size_t needleSize) {
    if (needleSize == 0) return begin;
    // Without this check the last possible start would lie before begin.
    if (static_cast<std::size_t>(end - begin) < needleSize) return end;
#if defined(NIMBRAL_SEARCH_SIMD)
    if (hasAvx2()) return findWideAvx2(begin, end, needle, needleSize);
#endif
    return findCodeUnitsBaseline(begin, end, needle, needleSize);
}

const char *findCodeUnits(const char *begin, const char *end, const char *needle, std::size_t needleSize) {
    if (needleSize == 0) return begin;
    if (static_cast<std::size_t>(end - begin) < needleSize) return end;
    // The C library's own single-byte search is tuned for every processor, and a typed first letter is common.
    if (needleSize == 1) {
        // memchr reports a miss as null, which has to become end to match the other paths.
        const void *found = std::memchr(begin, needle[0], static_cast<std::size_t>(end - begin));
        return found ? static_cast<const char *>(found) : end;
    }
#if defined(NIMBRAL_SEARCH_SIMD)
    if (hasAvx2()) return findNarrowAvx2(begin, end, needle, needleSize);
#endif
    return findCodeUnitsBaseline(begin, end, needle, needleSize);
}

// Repeats the two checks because it can also be called directly, not just through findCodeUnits.
const char16_t *findCodeUnitsBaseline(const char16_t *begin, const char16_t *end, const char16_t *needle,
                                      std::size_t needleSize) {
    if (needleSize == 0) return begin;
    if (static_cast<std::size_t>(end - begin) < needleSize) return end;
#if defined(NIMBRAL_SEARCH_SIMD)
    return findWideSse2(begin, end, needle, needleSize);
#else
    return findFrom(begin, end, needle, needleSize);
#endif
}

// Has no memchr shortcut: for a single byte, first and last unit are the same, both loads read the
// same block, and the vector loop still gives the right position.
const char *findCodeUnitsBaseline(const char *begin, const char *end, const char *needle, std::size_t needleSize) {
    if (needleSize == 0) return begin;
    if (static_cast<std::size_t>(end - begin) < needleSize) return end;
#if defined(NIMBRAL_SEARCH_SIMD)
    return findNarrowSse2(begin, end, needle, needleSize);
#else
    return findFrom(begin, end, needle, needleSize);
#endif
}

} // namespace nimbral

#undef NIMBRAL_SEARCH_SIMD
