#pragma once

#include "infrastructure/playlist/m3u_text_scan.h"

#include <QStringView>
#include <array>

namespace nimbral {

// The units of an attribute key: ASCII letters, digits, "_" and "-".
struct M3uAttributeKeyChars {
    std::array<bool, 128> accepts{};
    constexpr M3uAttributeKeyChars() {
        for (char16_t c = 0; c < 128; ++c)
            accepts[c] = m3u_scan::isAsciiWordChar(c) || c == '-';
    }
};
inline constexpr M3uAttributeKeyChars kAttributeKeyChars{};

// Every key="value", key='value' or key=value pair of an #EXTINF or #EXTM3U line, left to right, found
// as the pattern ([a-zA-Z0-9_-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s,]+)) finds them, without building
// match objects. The callback gets the key as written and the raw value (quotes removed, not trimmed).
class M3uAttributeScanner {
public:
    template <typename OnAttribute> static void forEach(QStringView text, OnAttribute &&onAttribute) {
        const char16_t *units = text.utf16();
        const qsizetype size = text.size();
        qsizetype pos = 0;
        while (pos < size) {
            while (pos < size && !isKeyChar(units[pos]))
                ++pos;
            if (pos >= size) return;
            const qsizetype keyStart = pos;
            pos = keyRunEnd(units, pos + 1, size);
            // A failed match from keyStart fails from every later start inside the key too: same tail.
            const qsizetype keyEnd = pos;
            qsizetype valueStart = 0;
            qsizetype valueEnd = 0;
            qsizetype matchEnd = 0;
            if (!matchValue(text, keyEnd, valueStart, valueEnd, matchEnd)) continue;
            onAttribute(text.sliced(keyStart, keyEnd - keyStart), text.sliced(valueStart, valueEnd - valueStart));
            pos = matchEnd;
        }
    }

private:
    static bool isKeyChar(char16_t unit) { return unit < 128 && kAttributeKeyChars.accepts[unit]; }

    // The end of the run of key units from `pos`, eight units tested at a time.
    static qsizetype keyRunEnd(const char16_t *units, qsizetype pos, qsizetype size) {
#ifdef __SSE2__
        const auto within = [](__m128i block, char16_t low, char16_t high) {
            return _mm_and_si128(_mm_cmpgt_epi16(block, _mm_set1_epi16(static_cast<short>(low - 1))),
                                 _mm_cmplt_epi16(block, _mm_set1_epi16(static_cast<short>(high + 1))));
        };
        for (; pos + 8 <= size; pos += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + pos));
            // Setting 0x20 maps exactly the ASCII letters of either case onto "a" to "z".
            const __m128i letters = within(_mm_or_si128(block, _mm_set1_epi16(0x20)), u'a', u'z');
            const __m128i others =
                _mm_or_si128(within(block, u'0', u'9'),
                             _mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(u'_'))),
                                          _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(u'-')))));
            const auto keyUnits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letters, others)));
            if (keyUnits != 0xFFFF) return pos + (__builtin_ctz(~keyUnits) >> 1);
        }
#endif
        while (pos < size && isKeyChar(units[pos]))
            ++pos;
        return pos;
    }

    // \s*=\s* then a quoted or bare value, from `from`.
    static bool matchValue(QStringView text, qsizetype from, qsizetype &valueStart, qsizetype &valueEnd,
                           qsizetype &matchEnd) {
        const char16_t *units = text.utf16();
        const qsizetype size = text.size();
        qsizetype i = from;
        while (i < size && m3u_scan::isEcmaSpace(units[i]))
            ++i;
        if (i >= size || units[i] != u'=') return false;
        ++i;
        while (i < size && m3u_scan::isEcmaSpace(units[i]))
            ++i;
        if (i >= size) return false;

        const char16_t first = units[i];
        if (first == u'"' || first == u'\'') {
            const qsizetype close = m3u_scan::indexOfAscii(text, first, i + 1);
            if (close >= 0) {
                valueStart = i + 1;
                valueEnd = close;
                matchEnd = close + 1;
                return true;
            }
            // An unclosed quote falls through to the bare form, which takes the quote as a character.
        }
        qsizetype end = i;
        while (end < size && units[end] != u',' && !m3u_scan::isEcmaSpace(units[end]))
            ++end;
        if (end == i) return false;
        valueStart = i;
        valueEnd = end;
        matchEnd = end;
        return true;
    }
};

} // namespace nimbral
