#include "infrastructure/playlist/m3u_season_episode_matcher.h"

#include "infrastructure/playlist/m3u_text_scan.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nimbral {

namespace {

using m3u_scan::isAsciiDigit;
using m3u_scan::isAsciiWordChar;
using m3u_scan::isEcmaSpace;

constexpr char16_t kLongS = 0x017F; // folds to "s" in the regex engine

// The ASCII units a code can start with: "s" in either case and the digits.
struct CodeStarts {
    std::array<bool, 128> accepts{};
    constexpr CodeStarts() {
        for (char16_t c = 0; c < 128; ++c)
            accepts[c] = c == 's' || c == 'S' || isAsciiDigit(c);
    }
};
constexpr CodeStarts kCodeStarts{};

bool isLineTerminator(char16_t unit) {
    return unit <= '\r' ? unit == '\n' || unit == '\r' : (unit & 0xFFFE) == 0x2028;
}

bool isSeparator(char16_t unit) {
    return unit == '-' || unit == 0x2013 || unit == 0x2014 || unit == ':' || unit == '|';
}

// One pattern letter (given in lower case), matched ignoring case.
bool letterMatches(char16_t unit, char16_t lowerLetter) {
    if (m3u_scan::asciiLower(unit) == lowerLetter && unit < 0x80) return true;
    return lowerLetter == 's' && unit == kLongS;
}

bool wordMatches(QStringView text, qsizetype at, QStringView lowerWord) {
    if (at + lowerWord.size() > text.size()) return false;
    for (qsizetype i = 0; i < lowerWord.size(); ++i) {
        if (!letterMatches(text[at + i].unicode(), lowerWord[i].unicode())) return false;
    }
    return true;
}

bool isBoundary(QStringView text, qsizetype at) {
    const bool before = at > 0 && isAsciiWordChar(text[at - 1].unicode());
    const bool after = at < text.size() && isAsciiWordChar(text[at].unicode());
    return before != after;
}

qsizetype skipSpaces(QStringView text, qsizetype at) {
    while (at < text.size() && isEcmaSpace(text[at].unicode()))
        ++at;
    return at;
}

// A digit run of min..max digits that is not followed by another digit: a longer run never matches,
// since giving digits back leaves a digit where the pattern wants a letter or a boundary.
qsizetype digitRun(QStringView text, qsizetype at, qsizetype min, qsizetype max) {
    qsizetype end = at;
    while (end < text.size() && isAsciiDigit(text[end].unicode()))
        ++end;
    const qsizetype length = end - at;
    return length >= min && length <= max ? length : -1;
}

struct CodeAt {
    qsizetype end = -1;
    QStringView season;
    QStringView episode;
};

// The three alternatives at one position, in pattern order, each followed by the closing \b.
CodeAt matchCodeAt(QStringView text, qsizetype at) {
    CodeAt code;
    // S01E02
    if (letterMatches(text[at].unicode(), 's')) {
        qsizetype i = at + 1;
        const qsizetype season = digitRun(text, i, 1, 2);
        if (season > 0) {
            code.season = text.sliced(i, season);
            i = skipSpaces(text, i + season);
            if (i < text.size() && letterMatches(text[i].unicode(), 'e')) {
                const qsizetype episode = digitRun(text, i + 1, 1, 3);
                if (episode > 0 && isBoundary(text, i + 1 + episode)) {
                    code.episode = text.sliced(i + 1, episode);
                    code.end = i + 1 + episode;
                    return code;
                }
            }
        }
        // Season 1 Episode 2
        if (wordMatches(text, at, u"season")) {
            i = skipSpaces(text, at + 6);
            const qsizetype seasonDigits = digitRun(text, i, 1, 2);
            if (seasonDigits > 0) {
                code.season = text.sliced(i, seasonDigits);
                i = skipSpaces(text, i + seasonDigits);
                if (wordMatches(text, i, u"episode")) {
                    i = skipSpaces(text, i + 7);
                    const qsizetype episode = digitRun(text, i, 1, 3);
                    if (episode > 0 && isBoundary(text, i + episode)) {
                        code.episode = text.sliced(i, episode);
                        code.end = i + episode;
                        return code;
                    }
                }
            }
        }
        return {};
    }
    // 1x02
    const qsizetype season = digitRun(text, at, 1, 2);
    if (season < 0) return {};
    const qsizetype x = at + season;
    if (x >= text.size() || !letterMatches(text[x].unicode(), 'x')) return {};
    const qsizetype episode = digitRun(text, x + 1, 2, 3);
    if (episode < 0 || !isBoundary(text, x + 1 + episode)) return {};
    code.season = text.sliced(at, season);
    code.episode = text.sliced(x + 1, episode);
    code.end = x + 1 + episode;
    return code;
}

// The first unit at or after `from` that may start a code, or the size: most units of a name cannot, so
// eight are tested at a time.
qsizetype nextCodeStart(const char16_t *units, qsizetype from, qsizetype size) {
    qsizetype at = from;
#ifdef __SSE2__
    const __m128i lowerS = _mm_set1_epi16(static_cast<short>(u's'));
    const __m128i longS = _mm_set1_epi16(static_cast<short>(kLongS));
    // "unit - '0' < 10" unsigned, as a signed comparison: both sides are moved down by 0x8000.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000 - '0'));
    const __m128i digitLimit = _mm_set1_epi16(static_cast<short>(10 - 0x8000));
    for (; at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        // Setting 0x20 maps only "S" and "s" onto "s".
        const __m128i letter = _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(block, _mm_set1_epi16(0x20)), lowerS),
                                            _mm_cmpeq_epi16(block, longS));
        const __m128i digit = _mm_cmplt_epi16(_mm_add_epi16(block, bias), digitLimit);
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
        if (hits != 0) return at + (__builtin_ctz(hits) >> 1);
    }
#endif
    for (; at < size; ++at) {
        const char16_t unit = units[at];
        if (unit < 0x80 ? kCodeStarts.accepts[unit] : unit == kLongS) return at;
    }
    return size;
}

} // namespace

std::optional<M3uSeasonEpisodeMatcher::Match> M3uSeasonEpisodeMatcher::match(QStringView name) {
    const char16_t *units = name.utf16();
    const qsizetype size = name.size();
    for (qsizetype at = nextCodeStart(units, 0, size); at < size; at = nextCodeStart(units, at + 1, size)) {
        if (!isBoundary(name, at)) continue;
        const CodeAt code = matchCodeAt(name, at);
        if (code.end < 0) continue;
        // "." stops at line terminators and "$" is the end of the text, so one anywhere rules out a match.
        for (const QChar other : name) {
            if (isLineTerminator(other.unicode())) return std::nullopt;
        }
        return Match{name.first(at), code.season, code.episode, name.sliced(code.end)};
    }
    return std::nullopt;
}

QStringView M3uSeasonEpisodeMatcher::removeTrailingSeparators(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && isEcmaSpace(text[end - 1].unicode()))
        --end;
    qsizetype start = end;
    while (start > 0 && isSeparator(text[start - 1].unicode()))
        --start;
    return start < end ? text.first(start) : text;
}

QStringView M3uSeasonEpisodeMatcher::removeLeadingSeparators(QStringView text) {
    const qsizetype start = skipSpaces(text, 0);
    qsizetype end = start;
    while (end < text.size() && isSeparator(text[end].unicode()))
        ++end;
    return end > start ? text.sliced(end) : text;
}

} // namespace nimbral
