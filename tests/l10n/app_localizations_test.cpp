/*
 * Checks the English message table by rendering messages and comparing them with exact texts. The
 * first two tests are table-driven: each row pairs a label with a lambda that makes one call
 * through the AppLocalizations interface and the text it must give, and one loop runs the rows
 * against a single AppLocalizationsEn. The last test reads messages directly where a special
 * character or quote could be damaged.
 */
#include "l10n/app_localizations_en.h"

#include "support/qstring_print.h"

#include <functional>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Plural keys: a counted phrase spells "1" only for exactly one; unit words carry no number.
TEST(AppLocalizationsTest, EnglishPluralMessagesPickTheirFormByCount) {
    // A row stores a call instead of a key, so messages with different argument lists can share
    // one loop.
    struct Case {
        const char *label;
        std::function<QString(const AppLocalizations &)> render;
        const char *expected;
    };
    // Zero and -1 take the plural text, so the choice is equality with 1 and not "greater than 1":
    // homeCategoryCount(-1) gives "-1 categories". The unit rows return the word alone, and
    // "series" reads the same in both forms.
    const Case cases[] = {
        {"category 0", [](const AppLocalizations &l) { return l.homeCategoryCount(0); }, "0 categories"},
        {"category 1", [](const AppLocalizations &l) { return l.homeCategoryCount(1); }, "1 category"},
        {"category 2", [](const AppLocalizations &l) { return l.homeCategoryCount(2); }, "2 categories"},
        {"category -1", [](const AppLocalizations &l) { return l.homeCategoryCount(-1); }, "-1 categories"},
        {"episodes 1", [](const AppLocalizations &l) { return l.seriesEpisodeCount(1); }, "1 Episode"},
        {"seasons 0", [](const AppLocalizations &l) { return l.seriesSeasonCount(0); }, "0 Seasons"},
        {"in view 1250", [](const AppLocalizations &l) { return l.tvGuideChannelsInView(1250); },
         "1250 channels in view"},
        {"channel unit 0", [](const AppLocalizations &l) { return l.homeChannelUnit(0); }, "channels"},
        {"channel unit 1", [](const AppLocalizations &l) { return l.homeChannelUnit(1); }, "channel"},
        {"movie unit 1", [](const AppLocalizations &l) { return l.homeMovieUnit(1); }, "movie"},
        {"movie unit 5", [](const AppLocalizations &l) { return l.homeMovieUnit(5); }, "movies"},
        {"series unit 1", [](const AppLocalizations &l) { return l.homeSeriesUnit(1); }, "series"},
        {"series unit 5", [](const AppLocalizations &l) { return l.homeSeriesUnit(5); }, "series"},
    };
    const AppLocalizationsEn english;
    for (const Case &c : cases) {
        // The EXPECT below is one line shared by the rows, so only this label tells which row
        // failed.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.render(english), QString::fromUtf8(c.expected));
    }
}

// Integers go in as plain digits in the declared argument order; the player's texts go in unchanged, text from
// outside (a query, a provider's status) between a first-strong isolate and its pop.
TEST(AppLocalizationsTest, EnglishKeyedMessagesInsertTheirArguments) {
    struct Case {
        const char *label;
        std::function<QString(const AppLocalizations &)> render;
        const char *expected;
    };
    // Arguments in a row differ from each other so that a swapped order shows:
    // channelShowingCount(10, 1250) must read "10 of 1250". The query a"b keeps its quote between
    // U+2068 and U+2069, while the sort label goes in without isolates, and its braces must not be
    // taken for a placeholder.
    const Case cases[] = {
        {"no grouping", [](const AppLocalizations &l) { return l.channelShowingCount(10, 1250); },
         "Showing 10 of 1250 channels"},
        {"three ints", [](const AppLocalizations &l) { return l.stageAutoRetryCountdown(2, 3, 4); },
         "Auto-retrying (2/3) in 4s..."},
        {"negative", [](const AppLocalizations &l) { return l.homeSwitchSourceCount(-3); }, "Switch Source (-3)"},
        {"quote in query", [](const AppLocalizations &l) { return l.channelEmptySearch(QStringLiteral("a\"b")); },
         "No channels match \"\u2068a\"b\u2069\"."},
        {"braces in text", [](const AppLocalizations &l) { return l.catalogSortPrefix(QStringLiteral("{label}")); },
         "Sort: {label}"},
        {"argument first", [](const AppLocalizations &l) { return l.homeTrialSuffix(QStringLiteral("Active")); },
         "\u2068Active\u2069 (Trial)"},
        {"two texts",
         [](const AppLocalizations &l) {
             // Both arguments are strings, so the compiler would accept them swapped; the distinct
             // values make the text show it.
             return l.detailsResumeEpisodeWithTime(QStringLiteral("S1 E2"), QStringLiteral("12:05"));
         },
         "Resume S1 E2 (12:05)"},
        {"bullet", [](const AppLocalizations &l) { return l.tvGuideTodayLabel(QStringLiteral("Mon 3 Mar")); },
         "Today \xE2\x80\xA2 Mon 3 Mar"},
    };
    const AppLocalizationsEn english;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.render(english), QString::fromUtf8(c.expected));
    }
}

// Characters outside ASCII and the escaped quotes must survive the generated C++ literals.
TEST(AppLocalizationsTest, EnglishPlainTextsKeepTheirExactCharacters) {
    const AppLocalizationsEn english;
    // The name is the bare language code, without a region.
    EXPECT_EQ(english.localeName(), QStringLiteral("en"));
    EXPECT_EQ(english.welcomeTitle(), QStringLiteral("Welcome to DarezaZuruvo"));
    EXPECT_EQ(english.catalogSortTitleAsc(), QStringLiteral("Title (A\u2013Z)"));
    EXPECT_EQ(english.homeCachedLibraryNotice(QStringLiteral("x")), QStringLiteral("Showing cached library \u2014 x"));
    // Quotes only: a backslash in front of them would reach the screen.
    EXPECT_EQ(english.tvGuideNoProgramHint(),
              QStringLiteral("Configure an XMLTV feed or click \"Map Channel\" to link an EPG channel ID."));
    EXPECT_EQ(english.sourceKindXtream(), QStringLiteral("Xtream Codes"));
}

} // namespace
} // namespace nimbral
