#include "infrastructure/playlist/m3u_season_episode_matcher.h"

#include "infrastructure/playlist/m3u_text_scan.h"

#include <array>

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

} // namespace

std::optional<M3uSeasonEpisodeMatcher::Match> M3uSeasonEpisodeMatcher::match(QStringView name) {
    const char16_t *units = name.utf16();
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = units[at];
        const bool mayStart = unit < 0x80 ? kCodeStarts.accepts[unit] : unit == kLongS;
        if (!mayStart || !isBoundary(name, at)) continue;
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
