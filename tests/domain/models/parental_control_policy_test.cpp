/*
 * Checks two text rules of the parental control policy, each with a table of inputs and expected
 * answers. One decides whether a category or title text counts as adult, the other whether a text
 * has the form of a PIN. Both are called as static functions, so the rows do not depend on each
 * other.
 */
#include "domain/models/parental_control_policy.h"

#include <QString>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ParentalControlPolicyTest, AdultKeywordsCountOnlyAsWholeTokens) {
    struct Case {
        const char16_t *text;
        bool expected;
    };
    // Brackets, bars, colons, dots and no-break spaces all end a token. The false rows include
    // keywords inside longer runs: "118+" contains "18+", and "Essex" contains "sex".
    const Case cases[] = {
        {u"Movies 18+", true},
        {u"XXX Channel", true},
        {u"[Adult] Films", true},
        {u"adults|night", true},
        {u"VOD: Erotica", true},
        {u"porno.tv", true},
        {u"+18 Cinema", true},
        {u"NSFW", true},
        {u"\u00A0sex\u00A0", true},
        {u"للكبار فقط", true},
        {u"قناة كبار  فقط", true},
        {u"أفلام +١٨", true},
        {u"Sussex News", false},
        {u"Adultery Drama", false},
        {u"Classics", false},
        {u"Essex", false},
        {u"118+", false},
        {u"xxxl Fashion", false},
        {u"", false},
        {u"   ", false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParentalControlPolicy::isAdultText(text), c.expected);
    }
}

TEST(ParentalControlPolicyTest, APinIsFourToEightAsciiDigits) {
    struct Case {
        const char16_t *text;
        bool expected;
    };
    // Four and eight digits pass, three and nine fail. Trimming reaches only the ends, so the
    // space inside "12 34" still makes it invalid.
    const Case cases[] = {
        {u"1234", true},       {u" 12345678 ", true}, {u"0000", true},  {u"123", false},
        {u"123456789", false}, {u"12a4", false},      {u"١٢٣٤", false}, // Arabic-Indic digits are not ASCII
        {u"1234\n", true},                                              // trimmed first
        {u"12 34", false},     {u"", false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParentalControlPolicy::isValidPinFormat(text), c.expected);
    }
}

} // namespace
} // namespace nimbral
