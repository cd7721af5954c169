/*
 * Checks the two rules that choose between a singular and a plural form. Unit words, shown without
 * their number, depend on language and count; phrases that contain the number depend on the count
 * alone. Both rules answer with a PluralForm, which is compared directly.
 */
#include "l10n/plural_rules.h"

#include <QString>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(PluralRulesTest, UnitWordsTakeTheOneFormFor1AndForZeroOnlyInFrenchAndPortuguese) {
    struct Case {
        const char16_t *language;
        qint64 count;
        PluralForm expected;
    };
    // French and Portuguese extend the one form to 0 but not below it: French -1 takes the other
    // form, so a test such as "count < 2" would be wrong. Portuguese 21 shows that a final digit
    // of 1 does not count.
    const Case cases[] = {
        {u"en", 0, PluralForm::other},
        {u"en", 1, PluralForm::one},
        {u"en", 2, PluralForm::other},
        {u"fr", 0, PluralForm::one},
        {u"fr", 1, PluralForm::one},
        {u"fr", 2, PluralForm::other},
        {u"pt", 0, PluralForm::one},
        {u"pt", 1, PluralForm::one},
        {u"pt", 21, PluralForm::other},
        {u"es", 0, PluralForm::other},
        {u"es", 1, PluralForm::one},
        {u"es", 1000000, PluralForm::other},
        {u"de", 0, PluralForm::other},
        {u"de", 1, PluralForm::one},
        {u"tr", 0, PluralForm::other},
        {u"tr", 1, PluralForm::one},
        {u"it", 0, PluralForm::other},
        {u"it", 1, PluralForm::one},
        {u"nl", 0, PluralForm::other},
        {u"nl", 1, PluralForm::one},
        {u"fr", -1, PluralForm::other},
        // Arabic's zero, two, few and many categories all fall to the other form.
        {u"ar", 0, PluralForm::other},
        {u"ar", 1, PluralForm::one},
        {u"ar", 2, PluralForm::other},
        {u"ar", 3, PluralForm::other},
        {u"ar", 11, PluralForm::other},
        {u"ar", 100, PluralForm::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.language).toStdString() + " " + std::to_string(c.count));
        EXPECT_EQ(unitWordPluralForm(c.language, c.count), c.expected);
    }
}

TEST(PluralRulesTest, CountedPhrasesTakeTheOneFormForExactlyOne) {
    // No language is passed, so 0 takes the other form even where the unit word would be singular,
    // as in French. The values 21 and 101 rule out a choice by last digit.
    EXPECT_EQ(countedPhrasePluralForm(1), PluralForm::one);
    for (qint64 count : {qint64(0), qint64(-1), qint64(2), qint64(21), qint64(101)}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(countedPhrasePluralForm(count), PluralForm::other);
    }
}

} // namespace
} // namespace nimbral
