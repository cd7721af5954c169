/*
 * Checks that each source kind in the table maps to its stored name, text form and display label
 * and back from the name, and that unknown names read as xtream.
 */
#include "domain/models/saved_source_kind.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(SavedSourceKindTest, NamesLabelsAndTheXtreamFallback) {
    struct Case {
        SavedSourceKind kind;
        const char16_t *name;
        const char16_t *label;
    };
    const Case cases[] = {
        {SavedSourceKind::xtream, u"xtream", u"Xtream Codes"},
        {SavedSourceKind::m3uUrl, u"m3uUrl", u"M3U URL"},
        {SavedSourceKind::m3uFile, u"m3uFile", u"Local M3U File"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(kSavedSourceKindTable.name(c.kind), name);
        EXPECT_EQ(kSavedSourceKindTable.textForm(c.kind), u"SavedSourceKind."_qs + name);
        EXPECT_EQ(label(c.kind), QString::fromUtf16(c.label));
        EXPECT_EQ(savedSourceKindFromName(name), c.kind);
    }
    // The lookup is exact: neither letter case nor a leading space is forgiven, and an absent name
    // takes the same fallback. A caller therefore can't tell a bad name from a real "xtream".
    EXPECT_EQ(savedSourceKindFromName(u"M3UFILE"_qs), SavedSourceKind::xtream);
    EXPECT_EQ(savedSourceKindFromName(u" m3uFile"_qs), SavedSourceKind::xtream);
    EXPECT_EQ(savedSourceKindFromName(std::nullopt), SavedSourceKind::xtream);
}

} // namespace
} // namespace nimbral
