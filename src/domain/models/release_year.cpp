/*
 * Finds a release year in free text and turns years into shared strings. The search tries the year
 * text first and the name second, both through one scanner that takes the leftmost match. The
 * years it can give are exactly those the string table holds, so the two ranges must change
 * together.
 */
#include "domain/models/release_year.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <array>

namespace nimbral {

namespace {

// \w as \b sees it: ASCII only.
bool isWordUnit(QChar unit) {
    const char16_t c = unit.unicode();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The leftmost four digits 19xx or 20xx with no word unit on either side, scanned directly: every movie
// and series of a catalogue is searched.
std::optional<int> firstYearIn(QStringView text) {
    // Four units must remain, so shorter text never enters the loop. "2001 Odyssey (1968)" gives
    // 2001, the leftmost.
    for (qsizetype at = 0; at + 4 <= text.size(); ++at) {
        const bool century = (text[at] == u'1' && text[at + 1] == u'9') || (text[at] == u'2' && text[at + 1] == u'0');
        if (!century || !text::isAsciiDigit(text[at + 2].unicode()) || !text::isAsciiDigit(text[at + 3].unicode()))
            continue;
        // In "12019" the match at index 1 follows a digit and is skipped, so longer numbers yield
        // no year.
        if (at > 0 && isWordUnit(text[at - 1])) continue;
        if (at + 4 < text.size() && isWordUnit(text[at + 4])) continue;
        int year = 0;
        for (qsizetype i = at; i < at + 4; ++i)
            year = year * 10 + (text[i].unicode() - '0');
        return year;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> findReleaseYear(std::optional<QStringView> yearText, QStringView name) {
    // Trimming only decides whether the text is long enough; the search runs on the untrimmed
    // text, and a miss falls through to the name.
    if (yearText && text::trimmedView(*yearText).size() >= 4) {
        if (const std::optional<int> year = firstYearIn(*yearText)) return year;
    }
    return firstYearIn(name);
}

const std::optional<QString> &releaseYearText(std::optional<int> year) {
    constexpr int kFirst = 1900;
    constexpr int kLast = 2099;
    // Filled once, on first use, with 200 entries; 1995 sits at index 95. Being static, it keeps
    // returned references valid after the call.
    static const std::array<std::optional<QString>, kLast - kFirst + 1> texts = [] {
        std::array<std::optional<QString>, kLast - kFirst + 1> all;
        for (int y = kFirst; y <= kLast; ++y)
            all[static_cast<std::size_t>(y - kFirst)] = QString::number(y);
        return all;
    }();
    static const std::optional<QString> none;
    Q_ASSERT(!year || (*year >= kFirst && *year <= kLast));
    // Where asserts are compiled out, this check still keeps an out-of-range year from indexing
    // outside the table.
    if (!year || *year < kFirst || *year > kLast) return none;
    return texts[static_cast<std::size_t>(*year - kFirst)];
}

} // namespace nimbral
