/*
 * Checks the catalogue header's helpers against literal expectations: titles, counter, search
 * width, sort entries, and the choice and wording of the empty states. The fixture gives each test
 * an English localisation, and two tests build a French or Arabic one beside it. One table fixes
 * which empty state wins for given inputs and another fixes the texts for a given state, so
 * together they cover the path from inputs to words.
 */
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/catalog/catalog_header.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

namespace header = CatalogHeader;
using Empty = CatalogHeader::EmptyState;

class CatalogHeaderTest : public ::testing::Test {
protected:
    L10nBridge english{QLocale(QLocale::English)};
    // A reference into `english`, so it has to stay declared after it: members are initialised in
    // declaration order.
    const AppLocalizations &en = english.localizations();
};

TEST_F(CatalogHeaderTest, TitleCounterSearchWidthAndSortEntries) {
    EXPECT_EQ(header::title(en, true, "Action"), "Action");
    EXPECT_EQ(header::title(en, true, "__favorites__"), "Favorites");
    EXPECT_EQ(header::title(en, true, "__ALL__"), "All Movies");
    EXPECT_EQ(header::title(en, false, "__all__"), "All Series");
    EXPECT_EQ(header::counter(en, true, 3, 10), "Showing 3 of 10 movies");
    EXPECT_EQ(header::counter(en, false, 1, 2), "Showing 1 of 2 series");

    // The rows sit at the edges: 920 still gets 280 while 919 drops to 200. At 200 the field gets
    // 152, which is 48 less, and at 100 it gets 120, where 48 less would leave only 52.
    for (const auto &[inner, width] : std::initializer_list<std::pair<double, double>>{
             {1000, 280}, {920, 280}, {919, 200}, {600, 200}, {200, 152}, {100, 120}}) {
        SCOPED_TRACE(inner);
        EXPECT_EQ(header::searchFieldWidth(inner), width);
    }

    EXPECT_EQ(header::sortEntries(en), (QStringList{"Sort: Default Order", "Sort: Title (A–Z)", "Sort: Highest Rated",
                                                    "Sort: Release Year (Newest)"}));
    L10nBridge french{QLocale(QLocale::French)};
    const AppLocalizations &fr = french.localizations();
    // The expected list is composed from the same French strings, so this pins the order and the
    // prefix around each name, not the French wording.
    EXPECT_EQ(
        header::sortEntries(fr),
        (QStringList{fr.catalogSortPrefix(fr.catalogSortDefault()), fr.catalogSortPrefix(fr.catalogSortTitleAsc()),
                     fr.catalogSortPrefix(fr.catalogSortRatingDesc()), fr.catalogSortPrefix(fr.catalogSortNewest())}));
}

TEST_F(CatalogHeaderTest, MoviesEmptyStatesFirstMatchWins) {
    struct Case {
        const char *name;
        header::EmptyInputs in;
        Empty state;
    };
    // The rows fill `EmptyInputs` by position, so reordering its fields would change what they
    // mean. With movies, loading beats the query "dune", yet four listed items beat loading and an
    // error together; with series, the query "fa" beats loading. With 500 in the sixth field and
    // nothing shown, "Action" gives `category` but "__all__" gives `source`.
    const Case cases[] = {
        {"loading wins over a search", {true, 0, true, "dune", std::nullopt, 0, "__all__"}, Empty::loading},
        {"a search without hits", {true, 0, false, "  Dune ", std::nullopt, 500, "__all__"}, Empty::search},
        {"blanks only are no search", {true, 0, false, "   ", std::nullopt, 0, "__all__"}, Empty::source},
        {"an empty category", {true, 0, false, "", std::nullopt, 500, "Action"}, Empty::category},
        {"no movies in the source", {true, 0, false, "", std::nullopt, 0, "__all__"}, Empty::source},
        {"__all__ with nothing shown", {true, 0, false, "", std::nullopt, 500, "__all__"}, Empty::source},
        {"a section error", {true, 0, false, "", "Movies failed", 0, "Action"}, Empty::error},
        {"movies listed", {true, 4, true, "", "Movies failed", 10, "__all__"}, Empty::none},
        {"series: a search", {false, 0, true, "fa", std::nullopt, 0, "__all__"}, Empty::search},
        {"series: loading or failed shows the category",
         {false, 0, true, "", "Series failed", 0, "__all__"},
         Empty::category},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(header::emptyState(c.in), c.state);
    }
}

TEST_F(CatalogHeaderTest, EmptyStateTexts) {
    struct Case {
        bool movies;
        Empty state;
        bool canRefresh;
        header::EmptyTexts texts;
    };
    // The query goes in with its blanks and has to come out with them, between U+2068 and U+2069,
    // which isolate its direction from the sentence around it. `canRefresh` decides the Retry
    // button in the two source rows.
    const Case cases[] = {
        {true, Empty::loading, true, {"Loading movies from playlist...", "", ""}},
        {true, Empty::search, true, {"No movies match \"\u2068  Dune \u2069\".", "", "Reset Search"}},
        {true, Empty::category, true, {"No movies in this category.", "", "All Movies"}},
        {true,
         Empty::source,
         true,
         {"No movies in this category.", "This playlist does not currently include any movies (VOD).", "Retry"}},
        {true,
         Empty::source,
         false,
         {"No movies in this category.", "This playlist does not currently include any movies (VOD).", ""}},
        {true, Empty::error, true, {"Movies failed", "", "Retry"}},
        {false, Empty::search, true, {"No series match \"\u2068  Dune \u2069\".", "", "Reset Search"}},
        {false, Empty::category, true, {"No series in this category.", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.message.toStdString());
        const header::EmptyTexts texts =
            header::emptyTexts(en, c.movies, c.state, "  Dune ", "Movies failed", c.canRefresh);
        EXPECT_EQ(texts.message, c.texts.message);
        EXPECT_EQ(texts.secondary, c.texts.secondary);
        EXPECT_EQ(texts.button, c.texts.button);
    }
    // The two inline texts come in every catalogue language.
    L10nBridge arabic{QLocale(QLocale::Arabic)};
    const header::EmptyTexts source = header::emptyTexts(arabic.localizations(), true, Empty::source, "", "", true);
    // Inequality with the English text catches a fallback to English without tying the test to the
    // translation.
    EXPECT_NE(source.secondary, "This playlist does not currently include any movies (VOD).");
    EXPECT_NE(header::emptyTexts(arabic.localizations(), true, Empty::loading, "", "", true).message,
              "Loading movies from playlist...");
}

} // namespace
} // namespace nimbral
