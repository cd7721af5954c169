/*
 * Checks how domain values become interface texts: source kinds, category names, playback
 * statuses, sort orders, EPG match methods and counts. Where both an enum and a free text are
 * accepted, the enum selects its text directly, while the free text is classified by the words
 * found in it. The table passed in matters in two ways: its language code selects wording kept
 * outside the catalogue, and its keys supply the catalogue texts. Counts take a locale tag instead
 * of a table.
 */
#include "l10n/nimbral_localized_domain_formatting.h"

#include "support/qstring_print.h"
#include "stand_in_table.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Stand-in tables answer catalogue keys in English, so a key shows up as its English text below.
TEST(NimbralLocalizedDomainFormattingTest, SavedSourceKinds) {
    struct Case {
        const char *language;
        std::optional<SavedSourceKind> kind;
        const char *textForm; // used when kind is absent
        const char *expected;
    };
    // Free text is matched without regard to case. "my LOCAL list.m3u" counts as a file, "remote
    // M3U" as a URL, and "portal", which names neither, falls back to "Xtream Codes". That name is
    // the same in English and Arabic, and Japanese, which has no wording here, gets the English
    // one.
    const Case cases[] = {
        {"en", SavedSourceKind::xtream, nullptr, "Xtream Codes"},
        {"ar", SavedSourceKind::xtream, nullptr, "Xtream Codes"},
        {"en", SavedSourceKind::m3uUrl, nullptr, "M3U URL"},
        {"de", SavedSourceKind::m3uUrl, nullptr, "M3U-URL"},
        {"ar", SavedSourceKind::m3uUrl, nullptr, "رابط M3U"},
        {"en", SavedSourceKind::m3uFile, nullptr, "Local M3U File"},
        {"tr", SavedSourceKind::m3uFile, nullptr, "Yerel M3U Dosyası"},
        {"ja", SavedSourceKind::m3uFile, nullptr, "Local M3U File"},
        {"fr", std::nullopt, "my LOCAL list.m3u", "Fichier M3U local"},
        {"pt", std::nullopt, "SavedSourceKind.m3uFile", "Ficheiro M3U local"},
        {"es", std::nullopt, "remote M3U", "URL M3U"},
        {"en", std::nullopt, "portal", "Xtream Codes"},
    };
    for (const Case &c : cases) {
        // textForm is null in the enum rows, and appending a null pointer to a std::string is
        // undefined behaviour, so those rows are labelled "enum".
        SCOPED_TRACE(std::string(c.language) + " " + (c.textForm ? c.textForm : "enum"));
        const StandInTable table(c.language);
        // The kind may be dereferenced only when present, so its presence selects the overload.
        const QString result = c.kind ? localizeSavedSourceKind(table, *c.kind)
                                      : localizeSavedSourceKind(table, QString::fromUtf8(c.textForm));
        EXPECT_EQ(result, QString::fromUtf8(c.expected));
    }
}

TEST(NimbralLocalizedDomainFormattingTest, CategoryNames) {
    struct Case {
        const char *language;
        const char *id;
        const char *name;
        const char *expected;
    };
    // Names that stand for a whole list are replaced in English too, so "  All Movies " loses its
    // blanks. Under the id "__all__" the name still decides the kind: "Every movie" gives "All
    // Movies", a bare "All" gives "All Channels". The recent and unclassified ids keep the given
    // name in English and use the catalogue text elsewhere. An ordinary name such as "  News  "
    // comes back with its blanks.
    const Case cases[] = {
        {"en", "x", "  All Movies ", "All Movies"},
        {"nl", "x", "all series", "All Series"},
        {"en", "__all__", "All", "All Channels"},
        {"en", "__all__", "Every movie", "All Movies"},
        {"en", "7", "Favorites", "Favorites"},
        {"en", "__recent__", "Recently Watched", "Recently Watched"},
        {"en", "__recent__", " recent ", " recent "},                 // English keeps the name as given
        {"nl", "__recent__", "Recently Watched", "Recently Watched"}, // the key's text
        {"en", "Unclassified (Fallback)", "Unclassified", "Unclassified"},
        {"de", "Unclassified (Fallback)", "Unclassified", "Uncategorized"},
        {"de", "5", "  News  ", "  News  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.id + " [" + c.name + "]");
        const StandInTable table(c.language);
        EXPECT_EQ(localizeCategoryName(table, QString::fromUtf8(c.id), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(NimbralLocalizedDomainFormattingTest, PlaybackStatuses) {
    // A German code with English results shows that status labels come from the catalogue keys
    // alone.
    const StandInTable table("de");
    struct Case {
        PlaybackStatus status;
        const char *expected;
    };
    // Eight statuses share six labels: retrying reads as connecting, like opening, and completed
    // reads as idle.
    const Case cases[] = {
        {PlaybackStatus::idle, "IDLE"},           {PlaybackStatus::opening, "CONNECTING"},
        {PlaybackStatus::buffering, "BUFFERING"}, {PlaybackStatus::playing, "PLAYING"},
        {PlaybackStatus::paused, "PAUSED"},       {PlaybackStatus::retrying, "CONNECTING"},
        {PlaybackStatus::error, "ERROR"},         {PlaybackStatus::completed, "IDLE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.status).toStdString());
        EXPECT_EQ(localizePlaybackStatus(table, c.status), QString::fromUtf8(c.expected));
    }
    struct TextCase {
        const char *textForm;
        const char *expected;
    };
    // Words are looked for inside the text, ignoring case, so "rebuffering" counts as buffering.
    // The order of the tests matters when two words occur, as in the last row. A text that matches
    // nothing, such as "stopped", reads as idle.
    const TextCase textCases[] = {
        {"Playing", "PLAYING"},
        {"PAUSED", "PAUSED"},
        {"rebuffering", "BUFFERING"},
        {"Reconnecting", "CONNECTING"},
        {"retry 2", "CONNECTING"},
        {"Opening", "CONNECTING"},
        {"Error", "ERROR"},
        {"stopped", "IDLE"},
        {"paused playback", "PLAYING"}, // "play" is tested first
    };
    for (const TextCase &c : textCases) {
        SCOPED_TRACE(c.textForm);
        EXPECT_EQ(localizePlaybackStatus(table, QString::fromUtf8(c.textForm)), QString::fromUtf8(c.expected));
    }
}

TEST(NimbralLocalizedDomainFormattingTest, CatalogSortOrders) {
    struct Case {
        const char *language;
        std::optional<CatalogSortOrder> order;
        const char *textForm;
        const char *expected;
    };
    const Case cases[] = {
        {"en", CatalogSortOrder::sourceOrder, nullptr, "Default Order"},
        {"de", CatalogSortOrder::sourceOrder, nullptr, "Provider Order"},
        {"en", CatalogSortOrder::titleAsc, nullptr, "Title (A\u2013Z)"},
        {"en", CatalogSortOrder::ratingDesc, nullptr, "Highest Rated"},
        {"en", CatalogSortOrder::yearDesc, nullptr, "Release Year (Newest)"},
        {"de", CatalogSortOrder::yearDesc, nullptr, "Newest Release"},
        {"en", std::nullopt, "by rating", "by rating"},
        {"fr", std::nullopt, "Titre (A\u2013Z)", "Title (A\u2013Z)"},
        {"fr", std::nullopt, "a-z", "Title (A\u2013Z)"},
        {"fr", std::nullopt, "Top Rating", "Highest Rated"},
        {"fr", std::nullopt, "YEAR", "Newest Release"},
        {"fr", std::nullopt, "whatever", "Provider Order"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + (c.textForm ? c.textForm : "enum"));
        const StandInTable table(c.language);
        const QString result = c.order ? localizeCatalogSortOrder(table, *c.order)
                                       : localizeCatalogSortOrder(table, QString::fromUtf8(c.textForm));
        EXPECT_EQ(result, QString::fromUtf8(c.expected));
    }
}

TEST(NimbralLocalizedDomainFormattingTest, EpgMatchMethods) {
    struct Case {
        const char *language;
        const char *method;
        const char *expected;
    };
    // "Xtream EPG" and "tvg-id" stay the same in English and Arabic. An unknown name such as
    // "somethingElse" is treated like "none", which gives "Non associato" in Italian, and Japanese
    // falls back to the English wording.
    const Case cases[] = {
        {"ar", "xtreamStreamId", "Xtream EPG"},
        {"en", "xtreamStreamId", "Xtream EPG"},
        {"ar", "tvgIdExact", "tvg-id"},
        {"en", "none", "Unmapped"},
        {"es", "none", "Sin vincular"},
        {"pt", "none", "Sem correspondência"},
        {"en", "manualMapping", "Manual Mapping"},
        {"nl", "manualMapping", "Handmatig"},
        {"ja", "manualMapping", "Manual Mapping"},
        {"it", "somethingElse", "Non associato"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.method);
        const StandInTable table(c.language);
        EXPECT_EQ(localizeEpgMatchMethodName(table, QString::fromUtf8(c.method)), QString::fromUtf8(c.expected));
        // The same expected text is checked again by way of the enum, so the name and enum
        // overloads cannot drift apart. For "somethingElse" the conversion must therefore yield a
        // value that also reads as unmapped.
        const EpgMatchMethod method = epgMatchMethodFromName(QString::fromUtf8(c.method));
        EXPECT_EQ(localizeEpgMatchMethod(table, method), QString::fromUtf8(c.expected));
    }
}

TEST(NimbralLocalizedDomainFormattingTest, FormatCount) {
    struct Case {
        qint64 count;
        const char *tag;
        const char *expected;
    };
    // English tags give plain digits, while German groups by thousands: 1234567 becomes
    // "1.234.567", -1234 keeps its sign in front as "-1.234", and 999 is too short to group.
    // Unknown, empty or malformed tags give plain digits, as English does.
    const Case cases[] = {
        {1234567, "en", "1234567"},   {1234567, "en-GB", "1234567"},
        {1234567, "de", "1.234.567"}, {-1234, "de", "-1.234"},
        {999, "de", "999"},           {1234567, "xx", "1234567"},
        {1234567, "", "1234567"},     {1234567, "!!", "1234567"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.count));
        EXPECT_EQ(formatCount(c.count, QString::fromLatin1(c.tag)), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace nimbral
