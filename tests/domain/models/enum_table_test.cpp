/*
 * Checks the tables that link enumeration values to names, indexes and labels. A shared template
 * walks a table, tests each entry's lookups as it goes and returns the rows, which the first test
 * compares with complete expected lists. The second test covers the lookup that takes a fallback,
 * and a deliberately misordered table checks the order test at compile time.
 */
#include "domain/models/enum_table.h"

#include "domain/models/catalog_poster_size.h"
#include "domain/models/catalog_sort_order.h"
#include "domain/models/catalog_test_text.h"
#include "domain/models/content_section.h"
#include "domain/models/import_phase.h"
#include "domain/models/playlist_source_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral {
namespace {

using testing::utf8;

// Plain strings, so that rows of different enumerations can be compared and printed in the same
// way.
struct Row {
    std::string textForm;
    std::string label; // "" for an enumeration without labels
};

// Every value in order: the name reads back to the same value, the index is the position, and the
// text form is "<Enumeration>.<name>".
template <typename E> std::vector<Row> roundTrip() {
    std::vector<Row> rows;
    int position = 0;
    // The default-made value only selects the table by its type; its own value plays no part.
    for (const auto &entry : enumTable(E{}).entries) {
        const QString name = enumName(entry.value);
        // The position counts up with the loop, so an entry out of declaration order fails here.
        EXPECT_EQ(enumIndex(entry.value), position++);
        EXPECT_EQ(enumFromName<E>(name), entry.value);
        // This relies on names having at least one lower-case letter; a name wholly in capitals
        // would equal its upper-case form and be found.
        EXPECT_EQ(enumFromName<E>(name.toUpper()), std::nullopt) << "names match with their letter case";
        EXPECT_EQ(enumFromName<E>(QStringLiteral(" ") + name), std::nullopt) << "names are not trimmed";
        Row row{utf8(enumTextForm(entry.value)), {}};
        // The condition is tested at compile time, so an enumeration without a label() overload
        // still compiles and its rows keep an empty label. PlaylistSourceType below takes that
        // path.
        if constexpr (requires { label(entry.value); }) row.label = utf8(label(entry.value));
        rows.push_back(row);
    }
    return rows;
}

// Needed to compare the vectors of rows. It stands in the same namespace as Row, so that
// argument-dependent lookup finds it from inside the library templates.
bool operator==(const Row &a, const Row &b) {
    return a.textForm == b.textForm && a.label == b.label;
}
// GoogleTest calls this when a comparison fails, so the message shows text such as
// "ImportPhase.idle / Idle" and not raw bytes.
void PrintTo(const Row &row, std::ostream *out) {
    *out << row.textForm << " / " << row.label;
}

TEST(EnumTableTest, CatalogueEnumerationsRoundTrip) {
    // Whole lists are compared, so a value that is added, removed, moved or relabelled needs the
    // same change here.
    EXPECT_EQ(roundTrip<ContentSection>(), (std::vector<Row>{{"ContentSection.liveTv", "Live TV"},
                                                             {"ContentSection.movies", "Movies"},
                                                             {"ContentSection.series", "Series"},
                                                             {"ContentSection.tvGuide", "TV Guide"}}));
    EXPECT_EQ(roundTrip<ImportPhase>(), (std::vector<Row>{{"ImportPhase.idle", "Idle"},
                                                          {"ImportPhase.connecting", "Connecting"},
                                                          {"ImportPhase.fetchingContent", "Fetching Content"},
                                                          {"ImportPhase.processing", "Processing"},
                                                          {"ImportPhase.saving", "Saving"},
                                                          {"ImportPhase.ready", "Ready"},
                                                          {"ImportPhase.failed", "Failed"}}));
    EXPECT_EQ(roundTrip<CatalogSortOrder>(),
              (std::vector<Row>{{"CatalogSortOrder.sourceOrder", "Default Order"},
                                {"CatalogSortOrder.titleAsc", "Title (A\u2013Z)"},
                                {"CatalogSortOrder.ratingDesc", "Highest Rated"},
                                {"CatalogSortOrder.yearDesc", "Release Year (Newest)"}}));
    EXPECT_EQ(roundTrip<CatalogPosterSize>(), (std::vector<Row>{{"CatalogPosterSize.small", "Small"},
                                                                {"CatalogPosterSize.medium", "Medium"},
                                                                {"CatalogPosterSize.large", "Large"},
                                                                {"CatalogPosterSize.extraLarge", "Extra Large"}}));
    EXPECT_EQ(roundTrip<PlaylistSourceType>(), (std::vector<Row>{{"PlaylistSourceType.builtInSample", ""},
                                                                 {"PlaylistSourceType.localFile", ""},
                                                                 {"PlaylistSourceType.remoteUrl", ""},
                                                                 {"PlaylistSourceType.xtreamCodes", ""},
                                                                 {"PlaylistSourceType.syntheticBenchmark", ""},
                                                                 {"PlaylistSourceType.directStream", ""}}));
}

TEST(EnumTableTest, FromNameFallsBackOnUnknownNames) {
    // The name is "movies"; the capitalised label is not found, and the fallback is returned.
    EXPECT_EQ(enumFromName(u"Movies", ContentSection::liveTv), ContentSection::liveTv); // a label is not a name
    EXPECT_EQ(enumFromName(u"", ImportPhase::idle), ImportPhase::idle);
    // A known name wins over the fallback, which differs here so that the two can be told apart.
    EXPECT_EQ(enumFromName(u"yearDesc", CatalogSortOrder::sourceOrder), CatalogSortOrder::yearDesc);
}

// The order check that every table asserts does reject a misplaced entry.
enum class Pair { first, second };
// The first slot holds Pair::second, whose index is 1, and the second slot holds index 0. Being
// constexpr, the table can be checked without running a test.
constexpr EnumTable<EnumEntry<Pair>, 2> kSwapped{u"Pair", {{{Pair::second, u"second"}, {Pair::first, u"first"}}}};
// If the order check accepted this table, the build would fail here.
static_assert(!kSwapped.isInDeclarationOrder());

} // namespace
} // namespace nimbral
