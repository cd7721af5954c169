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

// Reads a container's text sixty-four bytes at a time, as nextBracketOrQuote and endOfPlainRun would byte by
// byte: `depth` and `inString` carry the reading over from earlier bytes and are kept up to date. Stops past
// the bracket that brings `depth` to zero (then `closed`), or at the first block holding a backslash or too
// short to take whole, for the byte-wise reading to go on from.
inline const char *blocksOfContainer(const char *at, const char *end, int &depth, bool &inString, bool &closed) {
    closed = false;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i openObject = _mm_set1_epi8('{');
    const __m128i closeObject = _mm_set1_epi8('}');
    const __m128i openArray = _mm_set1_epi8('[');
    const __m128i closeArray = _mm_set1_epi8(']');
    while (end - at >= 64) {
        unsigned long long quotes = 0;
        unsigned long long backslashes = 0;
        unsigned long long opens = 0;
        unsigned long long closes = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * i));
            const auto mask = [&bytes](__m128i c) {
                return static_cast<unsigned long long>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))));
            };
            quotes |= mask(quote) << (16 * i);
            backslashes |= mask(backslash) << (16 * i);
            opens |= (mask(openObject) | mask(openArray)) << (16 * i);
            closes |= (mask(closeObject) | mask(closeArray)) << (16 * i);
        }
        if (backslashes != 0) return at;
        // Bit i: inside a string after byte i, counting the quotes up to it.
        unsigned long long strings = quotes;
        for (int shift = 1; shift < 64; shift *= 2)
            strings ^= strings << shift;
        if (inString) strings = ~strings;
        unsigned long long brackets = (opens | closes) & ~strings;
        while (brackets != 0) {
            const int bit = __builtin_ctzll(brackets);
            brackets &= brackets - 1;
            if ((opens >> bit) & 1U) {
                ++depth;
            } else if (--depth == 0) {
                closed = true;
                inString = false;
                return at + bit + 1;
            }
        }
        inString = (strings >> 63) & 1U;
        at += 64;
    }
#endif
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
