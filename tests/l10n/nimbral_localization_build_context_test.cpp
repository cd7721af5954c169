/*
 * Checks how an English text gets its interface wording, by language code, through a table and
 * through a build context. The first test sends each row through translateForLanguage and tr,
 * which must agree. The other two read a NimbralLocalizationBuildContext made without and with a
 * table and locale of its own.
 */
#include "l10n/nimbral_localization_build_context.h"

#include "support/qstring_print.h"
#include "l10n/app_localizations_en.h"
#include "stand_in_table.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(NimbralLocalizationBuildContextTest, TranslatesByTheCallsVariantThenByTheFallbacks) {
    struct Case {
        const char *label;
        const char *language;
        const char *english;
        TrVariants variants;
        const char *expected;
    };
    // English returns its text untouched before variants or phrases count. Other languages try
    // their own variant, then the phrase table and patterns, then keep the English: "12m left" in
    // German with only a French variant ends as "Noch 12 Min.". A variant counts once it is given,
    // even when empty, so the French QString() row expects "" and not "Désactivé".
    const Case cases[] = {
        {"English wins over the phrase table", "en", "Off", {.fr = QStringLiteral("Arrêt")}, "Off"},
        {"English keeps blanks", "en", " 12m left ", {}, " 12m left "},
        {"given variant", "fr", "Off", {.fr = QStringLiteral("Arrêt")}, "Arrêt"},
        {"empty variant is a variant", "fr", "Off", {.fr = QString()}, ""},
        {"variant of another language ignored", "fr", "Off", {.de = QStringLiteral("Aus!")}, "Désactivé"},
        {"no variant, phrase table", "fr", "Off", {}, "Désactivé"},
        {"no variant, pattern", "de", "12m left", {.fr = QStringLiteral("x")}, "Noch 12 Min."},
        {"no variant, no match", "nl", "Custom", {}, "Custom"},
        {"Turkish variant", "tr", "Off", {.tr = QStringLiteral("Kapat")}, "Kapat"},
        {"Arabic variant", "ar", "Off", {.ar = QStringLiteral("لا")}, "لا"},
        {"language outside the catalogue", "ja", "Off", {.fr = QStringLiteral("Arrêt")}, "Off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const StandInTable table(c.language);
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(translateForLanguage(QString::fromLatin1(c.language), QString::fromUtf8(c.english), c.variants),
                  expected);
        // tr takes the language from the table in scope.
        EXPECT_EQ(tr(table, QString::fromUtf8(c.english), c.variants), expected);
    }
}

TEST(NimbralLocalizationBuildContextTest, OutsideAnyScopeReadsOneEnglishTable) {
    const NimbralLocalizationBuildContext first;
    const NimbralLocalizationBuildContext second;
    EXPECT_EQ(first.l10n().localeName(), QStringLiteral("en"));
    // Addresses are compared, not contents: repeated calls and separate contexts must all reach
    // the same English object.
    EXPECT_EQ(&first.l10n(), &first.l10n());
    EXPECT_EQ(&first.l10n(), &second.l10n());
    EXPECT_EQ(first.uiLocale().language(), QLocale::English);
    EXPECT_EQ(first.tr(QStringLiteral("Off"), {.fr = QStringLiteral("Arrêt")}), QStringLiteral("Off"));
}

TEST(NimbralLocalizationBuildContextTest, InsideAScopeReadsItsTableAndLocale) {
    const auto table = std::make_shared<const StandInTable>("fr");
    // The table is plain French and the locale Canadian French, so the checks below show that the
    // region survives in uiLocale.
    const NimbralLocalizationBuildContext context(table, QLocale(QStringLiteral("fr-CA")));
    // The context must hand out the very table it was given, not a copy.
    EXPECT_EQ(&context.l10n(), table.get());
    EXPECT_EQ(context.uiLocale(), QLocale(QStringLiteral("fr-CA")));
    EXPECT_EQ(context.tr(QStringLiteral("Off")), QStringLiteral("Désactivé"));
}

} // namespace
} // namespace nimbral
