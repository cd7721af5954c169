#include "domain/models/media_title_cleaner.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

namespace nimbral {

namespace {

using text::isAsciiDigit;
using text::isRegexSpace;

bool isCapital(char16_t unit) {
    return unit >= 'A' && unit <= 'Z';
}

// [A-Z0-9_\-\s]
bool isTagUnit(char16_t unit) {
    return isCapital(unit) || isAsciiDigit(unit) || unit == '_' || unit == '-' || isRegexSpace(unit);
}

qsizetype runLength(QStringView text, qsizetype at, bool (*accepts)(char16_t)) {
    qsizetype end = at;
    while (end < text.size() && accepts(text[end].unicode()))
        ++end;
    return end - at;
}

qsizetype skipSpaces(QStringView text, qsizetype at) {
    return at + runLength(text, at, isRegexSpace);
}

// Where the leading tag and the white space after it end, or -1. A bounded run ({1,8}, {2,4}, {2,3}) that is
// longer than its bound never matches: what follows the bound is another unit of the run, not the closing
// unit the pattern wants next.
qsizetype leadingTagEnd(QStringView t) {
    const char16_t first = t[0].unicode();
    if (first == '[' || first == '|') {
        const char16_t close = first == '[' ? ']' : '|';
        const qsizetype run = runLength(t, 1, isTagUnit);
        if (run < 1 || run > 8 || 1 + run >= t.size() || t[1 + run] != close) return -1;
        return skipSpaces(t, 2 + run);
    }
    // [A-Z0-9]{2,4}\s*\|
    const qsizetype code = runLength(t, 0, [](char16_t unit) { return isCapital(unit) || isAsciiDigit(unit); });
    if (code >= 2 && code <= 4) {
        const qsizetype bar = skipSpaces(t, code);
        if (bar < t.size() && t[bar] == u'|') return skipSpaces(t, bar + 1);
    }
    // [A-Z]{2,3}\s+\-\s+
    const qsizetype letters = runLength(t, 0, isCapital);
    if (letters < 2 || letters > 3) return -1;
    const qsizetype dash = skipSpaces(t, letters);
    if (dash == letters || dash >= t.size() || t[dash] != u'-') return -1;
    const qsizetype end = skipSpaces(t, dash + 1);
    return end == dash + 1 ? -1 : end;
}

bool isYear(QStringView text, qsizetype at) {
    if (at < 0 || at + 4 > text.size()) return false;
    const bool century = (text[at] == u'1' && text[at + 1] == u'9') || (text[at] == u'2' && text[at + 1] == u'0');
    return century && isAsciiDigit(text[at + 2].unicode()) && isAsciiDigit(text[at + 3].unicode());
}

// Where the trailing year form starts in a trimmed text ("- 2019", "(2019)", "[2019]"), or -1.
qsizetype trailingYearStart(QStringView t) {
    const qsizetype size = t.size();
    if (size < 5) return -1;
    const char16_t last = t[size - 1].unicode();
    if (last == ')' || last == ']') {
        const char16_t open = last == ')' ? '(' : '[';
        return size >= 6 && t[size - 6] == QChar(open) && isYear(t, size - 5) ? size - 6 : -1;
    }
    if (!isYear(t, size - 4)) return -1;
    qsizetype dash = size - 5;
    while (dash >= 0 && isRegexSpace(t[dash].unicode()))
        --dash;
    if (dash < 0) return -1;
    const char16_t unit = t[dash].unicode();
    return unit == '-' || unit == 0x2013 || unit == 0x2014 ? dash : -1;
}

} // namespace

QString MediaTitleCleaner::cleanDisplayTitle(QStringView title) {
    return cleanDisplayTitleView(title).toString();
}

QStringView MediaTitleCleaner::cleanDisplayTitleView(QStringView title) {
    QStringView t = text::trimmedView(title);
    if (t.isEmpty()) return title;

    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype tagEnd = leadingTagEnd(t);
        if (tagEnd < 0) break;
        const QStringView rest = text::trimmedView(t.sliced(tagEnd));
        // A title that is nothing but a tag keeps the tag.
        if (rest.isEmpty()) break;
        t = rest;
    }

    // The text is trimmed, so a year form that is not at its very start has something before it.
    const qsizetype year = trailingYearStart(t);
    if (year > 0) {
        const QStringView cut = text::trimmedView(t.first(year));
        if (!cut.isEmpty()) t = cut;
    }
    return t;
}

} // namespace nimbral
