#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nimbral::json::scan {

// The first quote, backslash or control character at or after `at`, sixteen bytes at a time.
inline const char *endOfPlainRun(const char *at, const char *end) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes);
        const __m128i stops =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), control);
        const int found = _mm_movemask_epi8(stops);
        if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
        at += 16;
    }
#endif
    while (at < end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c == '"' || c == '\\' || c < 0x20) return at;
        ++at;
    }
    return at;
}

inline bool isBracketOrQuote(char c) {
    return c == '"' || c == '{' || c == '}' || c == '[' || c == ']';
}

// The first quote or bracket at or after `at`.
inline const char *nextBracketOrQuote(const char *at, const char *end) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i openObject = _mm_set1_epi8('{');
    const __m128i closeObject = _mm_set1_epi8('}');
    const __m128i openArray = _mm_set1_epi8('[');
    const __m128i closeArray = _mm_set1_epi8(']');
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, openObject)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, closeObject), _mm_cmpeq_epi8(bytes, openArray)),
                         _mm_cmpeq_epi8(bytes, closeArray)));
        const int found = _mm_movemask_epi8(stops);
        if (found != 0) return at + __builtin_ctz(static_cast<unsigned>(found));
        at += 16;
    }
#endif
    while (at < end && !isBracketOrQuote(*at))
        ++at;
    return at;
}

// Past the bracket that closes the object or array opening at `at`, counting brackets outside strings only;
// nullptr when the text ends first. On valid JSON that is where the value ends; on anything else the span it
// gives is no valid value either, so a strict reading of it fails.
inline const char *endOfContainer(const char *at, const char *end) {
    int depth = 0;
    while (true) {
        at = nextBracketOrQuote(at, end);
        if (at == end) return nullptr;
        switch (*at++) {
        case '"':
            while (true) {
                at = endOfPlainRun(at, end);
                if (at == end) return nullptr;
                const char c = *at++;
                if (c == '"') break;
                // A backslash takes the next byte with it; a control character is left for the strict reading.
                if (c == '\\') {
                    if (at == end) return nullptr;
                    ++at;
                }
            }
            break;
        case '{':
        case '[': ++depth; break;
        default:
            if (--depth == 0) return at;
        }
    }
}

} // namespace nimbral::json::scan
