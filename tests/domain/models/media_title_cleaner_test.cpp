#include "domain/models/media_title_cleaner.h"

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

} // namespace
} // namespace nimbral
