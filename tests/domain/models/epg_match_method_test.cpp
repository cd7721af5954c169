/*
 * Pins the four EpgMatchMethod values to their index, name, text form and label, then checks that
 * reading a name back is strict. Each table row goes both ways: the value must give the name, and
 * the name must give the value again.
 */
#include "domain/models/epg_match_method.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(EpgMatchMethodTest, NamesLabelsTextFormsAndTheNoneFallback) {
    struct Case {
        EpgMatchMethod method;
        int index;
        const char16_t *name;
        const char16_t *label;
    };
    const Case cases[] = {
        {EpgMatchMethod::none, 0, u"none", u"Unmapped"},
        {EpgMatchMethod::xtreamStreamId, 1, u"xtreamStreamId", u"Xtream Channel EPG"},
        {EpgMatchMethod::tvgIdExact, 2, u"tvgIdExact", u"Matched via tvg-id"},
        {EpgMatchMethod::manualMapping, 3, u"manualMapping", u"Manual Mapping"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(enumIndex(c.method), c.index);
        EXPECT_EQ(enumName(c.method), name);
        // The text form is the type name, a dot and the value name, such as
        // EpgMatchMethod.tvgIdExact.
        EXPECT_EQ(enumTextForm(c.method), u"EpgMatchMethod."_qs + name);
        EXPECT_EQ(label(c.method), QString::fromUtf16(c.label));
        EXPECT_EQ(epgMatchMethodFromName(name), c.method);
    }
    // The match is exact: another letter case, blanks or a label are no name.
    for (const QString &unknown : {u"TvgIdExact"_qs, u"tvgidexact"_qs, u" tvgIdExact"_qs, u"Manual Mapping"_qs, u""_qs})
        EXPECT_EQ(epgMatchMethodFromName(unknown), EpgMatchMethod::none) << unknown.toStdString();
    // An absent name and an unknown one both read as none, so the result alone does not tell them
    // apart.
    EXPECT_EQ(epgMatchMethodFromName(std::nullopt), EpgMatchMethod::none);
}

} // namespace
} // namespace nimbral
