/*
 * Pins the order, codes and aliases of the language table, whose first row is the stream default
 * and has no aliases.
 */
#include "domain/models/language_preference_option.h"

#include "core/text/text.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(LanguagePreferenceOptionTest, TheTableStartsWithTheStreamDefaultAndListsLowerCaseAliases) {
    const QList<LanguagePreferenceOption> &options = LanguagePreferenceOption::all();
    const QStringList codes{u""_qs,   u"ar"_qs, u"en"_qs, u"fr"_qs, u"es"_qs, u"de"_qs, u"tr"_qs,
                            u"pt"_qs, u"it"_qs, u"ru"_qs, u"nl"_qs, u"pl"_qs, u"hi"_qs};
    // Must be fatal, because the loop indexes codes with positions taken from options.
    ASSERT_EQ(options.size(), codes.size());
    for (qsizetype i = 0; i < options.size(); ++i) {
        const LanguagePreferenceOption &option = options[i];
        SCOPED_TRACE(option.label().toStdString());
        EXPECT_EQ(option.code(), codes[i]);
        for (const QString &alias : option.aliases())
            EXPECT_EQ(alias, text::toLower(alias));
        // Row 0 is left out because its alias list is empty; each later row has to list its own
        // code, so that a lookup by alias also finds the code.
        if (i > 0) {
            EXPECT_TRUE(option.aliases().contains(option.code()));
        }
    }
    EXPECT_EQ(options[0].label(), u"Stream Default"_qs);
    EXPECT_TRUE(options[0].aliases().isEmpty());
    EXPECT_EQ(options[7].label(), u"Portuguese (Português)"_qs);
    EXPECT_TRUE(options[7].aliases().contains(u"português"_qs));
}

} // namespace
} // namespace nimbral
