/*
 * Checks how language codes and locales resolve to one of the supported interface languages, with
 * English as the last resort. Two helpers turn C strings into optional texts and QLocale values,
 * which keeps the case tables short. The tests move from the fixed option list to normalising a
 * code, finding an option by code or locale, and choosing the first interface locale.
 */
#include "l10n/nimbral_localization.h"

#include "support/qstring_print.h"
#include "l10n/locale_codes.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Keeps absent and empty apart: a null pointer gives nullopt, while "" gives a present but empty
// text. It also builds expected values, where null means that no supported code was found.
std::optional<QString> text(const char *value) {
    if (!value) return std::nullopt;
    return QString::fromUtf8(value);
}

QLocale locale(const char *tag) {
    return QLocale(QString::fromLatin1(tag));
}

TEST(NimbralLocalizationTest, OptionsListTheNineLanguagesInPickerOrder) {
    struct Row {
        const char *code;
        const char *nativeName;
        const char *englishName;
    };
    // Row i describes option i, since the loop reads both by the same index; a language added to
    // the options needs its row at the same position.
    const Row rows[] = {
        {"en", "English", "English"},  {"fr", "Français", "French"},      {"es", "Español", "Spanish"},
        {"de", "Deutsch", "German"},   {"tr", "Türkçe", "Turkish"},       {"it", "Italiano", "Italian"},
        {"nl", "Nederlands", "Dutch"}, {"pt", "Português", "Portuguese"}, {"ar", "العربية", "Arabic"},
    };
    const auto &options = NimbralLocalization::languageOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(options[i].code, QString::fromUtf8(rows[i].code));
        EXPECT_EQ(options[i].nativeName, QString::fromUtf8(rows[i].nativeName));
        EXPECT_EQ(options[i].englishName, QString::fromUtf8(rows[i].englishName));
        // Arabic is the one language here laid out from right to left.
        EXPECT_EQ(options[i].isRtl, options[i].code == u"ar");
    }
}

TEST(NimbralLocalizationTest, NormalizesCodesAndFindsTheirOptions) {
    struct Case {
        const char *input; // null: absent
        const char *normalized;
        const char *optionCode;
    };
    // Blanks are trimmed, case is ignored and the text is cut at the first "-" or "_", so " PT_br
    // " becomes "pt". "BR" is a region without a language and matches nothing. Where normalising
    // yields no code, the option lookup still answers with English.
    const Case cases[] = {
        {" PT_br ", "pt", "pt"},        {"pt-BR", "pt", "pt"},  {"EN", "en", "en"},     {"ar-EG", "ar", "ar"},
        {"\u3000de\uFEFF", "de", "de"}, // trimming uses the full white-space set
        {"ja", nullptr, "en"},          {"", nullptr, "en"},    {"   ", nullptr, "en"}, {nullptr, nullptr, "en"},
        {"xx", nullptr, "en"},          {"fra", nullptr, "en"}, // no three-letter aliases
        {"BR", nullptr, "en"},          {"-pt", nullptr, "en"}, // the part before the first separator is empty
        {"nl_BE-x", "nl", "nl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input ? c.input : "(absent)");
        // Both sides are optionals, so an empty text returned in place of nullopt would fail.
        EXPECT_EQ(NimbralLocalization::normalizeLanguageCode(text(c.input)), text(c.normalized));
        EXPECT_EQ(NimbralLocalization::optionForLanguageCode(text(c.input)).code, QString::fromUtf8(c.optionCode));
    }
    // The rows above compare codes only; this shows that a regional code also brings the direction
    // flag of its option.
    EXPECT_TRUE(NimbralLocalization::optionForLanguageCode(QStringLiteral("ar-EG")).isRtl);
}

TEST(NimbralLocalizationTest, OptionForLocaleReadsTheLanguageOnly) {
    struct Case {
        const char *tag;
        const char *optionCode;
    };
    // QLocale turns a tag it does not know, such as "xx", into the C locale, which takes the
    // English option just as "ja-JP" does.
    const Case cases[] = {
        {"ar-EG", "ar"}, {"pt-BR", "pt"}, {"de-CH", "de"}, {"ja-JP", "en"},
        {"xx", "en"},    {"C", "en"},     {"iw", "en"}, // the platform reads the deprecated code as Hebrew
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(NimbralLocalization::optionForLocale(locale(c.tag)).code, QString::fromUtf8(c.optionCode));
    }
}

TEST(NimbralLocalizationTest, InitialUiLocalePrefersSavedThenPreferredThenCurrentThenEnglish) {
    struct Case {
        const char *label;
        const char *saved;
        QList<QLocale> preferred;
        QLocale current;
        const char *expected;
    };
    // Preferred locales are tried in order and unsupported ones skipped: Japanese, Dutch, English
    // gives "nl", even with French as the current locale. An unknown saved code such as "zz" does
    // not end the search; the preferences are still read, and "pt-BR" wins over the current
    // German.
    const Case cases[] = {
        {"saved beats platform", "de", {locale("fr-FR")}, locale("fr-FR"), "de"},
        {"saved is normalised", " NL-be ", {locale("fr")}, locale("fr"), "nl"},
        {"first supported preference", nullptr, {locale("ja"), locale("nl"), locale("en")}, locale("fr"), "nl"},
        {"unknown saved code ignored", "zz", {locale("ja"), locale("pt-BR")}, locale("de"), "pt"},
        {"current locale when no preference fits", nullptr, {locale("ja"), locale("zh")}, locale("ar-EG"), "ar"},
        {"nothing supported", nullptr, {locale("ja")}, locale("ko"), "en"},
        {"empty platform", nullptr, {}, QLocale::c(), "en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QLocale resolved =
            NimbralLocalization::resolveInitialUiLocale(text(c.saved), PlatformLocales{c.preferred, c.current});
        // Comparing the text form also proves that the region is dropped: a current locale of
        // "ar-EG" must resolve to plain "ar".
        EXPECT_EQ(localeTextForm(resolved), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace nimbral
