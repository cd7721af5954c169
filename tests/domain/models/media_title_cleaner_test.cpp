/*
 * Checks title cleaning in three ways. A table of literal results fixes the rules by example, a
 * second table compares the scanner with cleanByPattern, a regex version of the same rules, and a
 * last test checks that the view form points into its argument. A change to the rules therefore
 * has to be made in the cleaner and in the patterns together, or the comparison fails.
 */
#include "domain/models/media_title_cleaner.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::utf8;

TEST(MediaTitleCleanerTest, CleanDisplayTitle) {
    struct Case {
        const char16_t *title;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"[4K] EN - The Matrix (2019)", u"The Matrix"},
        {u"[4K] EN - |HD| The Matrix", u"|HD| The Matrix"}, // at most two leading tags
        {u"[HD]", u"[HD]"},                                 // nothing but a tag stays
        {u"[HD] ", u"[HD]"},
        {u"(2019)", u"(2019)"}, // a year at position 0 is not cut
        {u"   ", u"   "},       // blank comes back unchanged, not trimmed
        {u"", u""},
        {u"en - The Matrix", u"en - The Matrix"}, // tags are capitals only
        {u"  The Matrix  ", u"The Matrix"},
        {u"NF| Dark", u"Dark"},
        {u"|FR| Amélie", u"Amélie"},
        {u"[MULTI-4K] Dune", u"Dune"},
        {u"[TOO LONG TAG] Dune", u"[TOO LONG TAG] Dune"}, // more than eight units
        {u"Dune - 2021", u"Dune"},
        {u"Dune \u2013 2021", u"Dune"},
        {u"Dune [2021]", u"Dune"},
        {u"Dune (2101)", u"Dune (2101)"},             // not a year of 1900–2099
        {u"Blade Runner 2049", u"Blade Runner 2049"}, // a bare year is part of the name
        {u"Dune (2021)\n", u"Dune"},
        {u"EN - (2019)", u"(2019)"},
        {u"\xD800 Dune (2021)", u"\xD800 Dune"}, // a lone surrogate does not stop matching
    };
    for (const Case &c : cases) {
        const QString title = QString::fromUtf16(c.title);
        SCOPED_TRACE(utf8(title));
        EXPECT_EQ(MediaTitleCleaner::cleanDisplayTitle(title), QString::fromUtf16(c.expected));
    }
}

// The rules as patterns, which the scans in MediaTitleCleaner stand in for.
QString cleanByPattern(QStringView title) {
    QString t = text::trim(title);
    if (t.isEmpty()) return title.toString();
    // The alternatives are tried in order: one to eight units in brackets or bars, two to four
    // capitals or digits closed by a bar, and two or three capitals before a dash. The dash form
    // needs whitespace on both sides, so "EN -x" and "EN- x" keep their start.
    static const Regex leadingTag(u"^(?:\\[[A-Z0-9_\\-\\s]{1,8}\\]|\\|[A-Z0-9_\\-\\s]{1,8}\\||[A-Z0-9]{2,4}\\s*\\||"
                                  u"[A-Z]{2,3}\\s+\\-\\s+)\\s*");
    for (int pass = 0; pass < 2; ++pass) {
        const RegexMatch tag = leadingTag.match(t);
        if (!tag.matched) break;
        QString rest = text::trim(QStringView(t).mid(tag.end));
        // Stops before t is overwritten, so a tag that is all that remains survives: "[X] [Y]"
        // becomes "[Y]" in the first pass and stays so in the second.
        if (rest.isEmpty()) break;
        t = std::move(rest);
    }
    // The dash has to stand directly before the year, whitespace aside. "Film --2019" thus matches
    // from the second dash and leaves "Film -", while "Film -12019" does not match.
    static const Regex trailingYear(u"\\s*(?:[-\u2013\u2014]\\s*(?:19\\d{2}|20\\d{2})|\\((?:19\\d{2}|20\\d{2})\\)|"
                                    u"\\[(?:19\\d{2}|20\\d{2})\\])\\s*$");
    const RegexMatch year = trailingYear.match(t);
    // A match at 0 would leave no title, so "- 2019" stays whole.
    if (year.matched && year.start > 0) {
        QString cut = text::trim(QStringView(t).left(year.start));
        if (!cut.isEmpty()) t = std::move(cut);
    }
    return t;
}

TEST(MediaTitleCleanerTest, ScansCutWhatThePatternsCut) {
    // No results are listed because cleanByPattern supplies them, so a new edge case needs only
    // its title. Many entries sit on either side of a limit, such as eight and nine units in
    // brackets.
    const char16_t *titles[] = {
        u"[12345678] A",
        u"[123456789] A",
        u"[] A",
        u"[A B] C",
        u"[a] B",
        u"[A]B",
        u"[A]",
        u"|HD|x",
        u"|H D|  x  ",
        u"|HD x",
        u"||x",
        u"AB| x",
        u"ABCD  | x",
        u"ABCDE| x",
        u"A| x",
        u"AB1 | x",
        u"12|x",
        u"EN - x",
        u"ENG -\u00A0x",
        u"EN -x",
        u"EN- x",
        u"ENGL - x",
        u"E - x",
        u"EN  -  x",
        u"[4K] |HD| EN - x",
        u"EN - EN - x",
        u"[X] [Y]",
        u"Film-2019",
        u"Film -\u3000 2019",
        u"Film \u2014 2000",
        u"Film (1999)",
        u"Film [2099]",
        u"Film (2100)",
        u"Film (199)",
        u"Film 2019",
        u"Film -12019",
        u"Film --2019",
        u"Film (2019) ",
        u"(2019) Film",
        u"- 2019",
        u"x - 2019",
        u"Film (2019)\u0085",
        u"Film\u0085(2019)",
        u"\uFEFFFilm - 1950",
        u"\xD800 Film [2001]",
        u"AB|\xDC00 (1900)",
    };
    for (const char16_t *raw : titles) {
        const QString title = QString::fromUtf16(raw);
        SCOPED_TRACE(utf8(title));
        EXPECT_EQ(MediaTitleCleaner::cleanDisplayTitle(title), cleanByPattern(title));
    }
}

TEST(MediaTitleCleanerTest, TheCleanTitleIsAPartOfTheTitle) {
    // Has to be a named string that outlives the view, which points into its buffer.
    const QString title = QStringLiteral("  [HD] The Matrix (1999) ");
    const QStringView clean = MediaTitleCleaner::cleanDisplayTitleView(title);
    EXPECT_EQ(clean, u"The Matrix");
    const QStringView whole(title);
    EXPECT_GE(clean.utf16(), whole.utf16());
    EXPECT_LE(clean.utf16() + clean.size(), whole.utf16() + whole.size());
}

} // namespace
} // namespace nimbral
