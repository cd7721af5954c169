/*
 * Checks how a playlist document turns its section lists into lookup indexes, id sets and totals,
 * and how copies relate to the document they came from. The small builders make shared, immutable
 * items, which tests put into a Fields value that then becomes a document. Two helpers flatten an
 * index or a set into a vector of strings, so one comparison covers both content and iteration
 * order. Several checks compare addresses instead of values, because sharing one object is part of
 * what the document promises here.
 */
#include "domain/models/playlist_document.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::utf8;

// Id and name are separate arguments so that two channels can carry the same id and still be told
// apart by name.
ChannelPtr channel(const char *id, const char *name) {
    Channel::Fields fields;
    fields.id = QString::fromUtf8(id);
    fields.name = QString::fromUtf8(name);
    fields.group = QStringLiteral("News");
    return std::make_shared<const Channel>(std::move(fields));
}

// The name is built from the id, so two movies made with one id have equal text and differ by
// address alone.
VodItemPtr movie(const char *id) {
    VodItem::Fields fields;
    fields.id = QString::fromUtf8(id);
    fields.name = QStringLiteral("Movie ") + fields.id;
    return std::make_shared<const VodItem>(std::move(fields));
}

SeriesItemPtr series(const char *id) {
    SeriesItem::Fields fields;
    fields.id = QString::fromUtf8(id);
    fields.name = QStringLiteral("Series ") + fields.id;
    return std::make_shared<const SeriesItem>(std::move(fields));
}

// The id doubles as the name. The isVirtual flag is what the category count below depends on.
PlaylistCategoryPtr category(const char *id, bool isVirtual) {
    return std::make_shared<const PlaylistCategory>(
        PlaylistCategory::Fields{.id = QString::fromUtf8(id), .name = QString::fromUtf8(id), .isVirtual = isVirtual});
}

// Gives "id=name" strings in iteration order, so "a=later" shows both where the key sits and which
// item won it.
std::vector<std::string> channelNames(const ChannelsById &index) {
    std::vector<std::string> names;
    for (const auto &entry : index)
        names.push_back(utf8(entry.first) + "=" + utf8(entry.second->name()));
    return names;
}

// Works on any range of QString keys and keeps its order, so a set that sorted its keys would fail
// the comparisons below.
template <typename Set> std::vector<std::string> keys(const Set &set) {
    std::vector<std::string> result;
    for (const QString &key : set)
        result.push_back(utf8(key));
    return result;
}

// With nothing set in Fields, the accessors must still be callable and give empty collections and
// zero totals, so callers need no check before reading.
TEST(PlaylistDocumentTest, EmptyDocumentHasEmptyIndexes) {
    const PlaylistDocument document(PlaylistDocument::Fields{});
    EXPECT_TRUE(document.channelsById().empty());
    EXPECT_TRUE(document.moviesById().empty());
    EXPECT_TRUE(document.seriesById().empty());
    EXPECT_TRUE(document.movieIdSet().empty());
    EXPECT_TRUE(document.seriesIdSet().empty());
    EXPECT_EQ(document.totalItemsAcrossSections(), 0);
    EXPECT_EQ(document.totalCategories(), 0);
    EXPECT_FALSE(document.hasPartialErrors());
}

TEST(PlaylistDocumentTest, IndexesKeepTheLaterItemAtTheFirstPosition) {
    const ChannelPtr first = channel("a", "first");
    const ChannelPtr other = channel("b", "other");
    const ChannelPtr later = channel("a", "later");
    PlaylistDocument::Fields fields;
    // The id "a" comes twice. The list keeps all three channels, while the index must have two
    // entries: "a" stays in first place but points to the third channel.
    fields.channels = std::make_shared<const ChannelList>(ChannelList{first, other, later});
    fields.movies = std::make_shared<const VodItemList>(VodItemList{movie("m2"), movie("m1"), movie("m2")});
    fields.series = std::make_shared<const SeriesItemList>(SeriesItemList{series("s1")});
    const PlaylistDocument document(std::move(fields));

    EXPECT_EQ(document.channels().size(), 3u);
    EXPECT_EQ(channelNames(document.channelsById()), (std::vector<std::string>{"a=later", "b=other"}));
    // Comparing addresses shows that the index holds the very object from the list, not an equal
    // copy.
    EXPECT_EQ(document.channelsById().find(QStringLiteral("a"))->get(), later.get());
    EXPECT_EQ(keys(document.movieIdSet()), (std::vector<std::string>{"m2", "m1"}));
    // Both "m2" movies have the same text, so the address is what proves that the later one, at
    // position 2, was indexed.
    EXPECT_EQ(document.moviesById().find(QStringLiteral("m2"))->get(), document.movies()[2].get());
    EXPECT_EQ(keys(document.seriesIdSet()), (std::vector<std::string>{"s1"}));
    // The total counts list entries, duplicates included: 3 channels + 3 movies + 1 series = 7.
    // Counting distinct ids would give 2 + 2 + 1 = 5.
    EXPECT_EQ(document.totalItemsAcrossSections(), 7);
}

TEST(PlaylistDocumentTest, GivenIndexesAreUsedAsTheyAre) {
    // This index is empty on purpose although the channel list has an entry. If the document
    // rebuilt it, the address would change and "a" would appear in it.
    auto index = std::make_shared<const ChannelsById>();
    PlaylistDocument::Fields fields;
    fields.channels = std::make_shared<const ChannelList>(ChannelList{channel("a", "x")});
    fields.channelsById = index;
    const PlaylistDocument document(std::move(fields));
    EXPECT_EQ(&document.channelsById(), index.get());
}

TEST(PlaylistDocumentTest, CategoryCountsAndSectionErrors) {
    PlaylistDocument::Fields fields;
    // Two of the four categories are virtual and are left out of the total, so the expected count
    // is 2.
    fields.channelCategories = std::make_shared<const PlaylistCategoryList>(PlaylistCategoryList{
        category("__all__", true), category("__favorites__", true), category("News", false), category("Kids", false)});
    // Fields is copied here, not moved, because the second document below is built from the same
    // value with errors added.
    const PlaylistDocument withoutErrors(fields);
    EXPECT_EQ(withoutErrors.totalCategories(), 2);
    EXPECT_FALSE(withoutErrors.hasPartialErrors());

    auto errors = std::make_shared<SectionErrors>();
    errors->insertOrAssign(ContentSection::series, QStringLiteral("Series could not be loaded."));
    fields.sectionErrors = errors;
    const PlaylistDocument withError(fields);
    EXPECT_TRUE(withError.hasPartialErrors());
    // An assertion, so a missing entry ends the test at once. Looking up a section without an
    // error gives null.
    ASSERT_NE(withError.sectionErrors().find(ContentSection::series), nullptr);
    EXPECT_EQ(withError.sectionErrors().find(ContentSection::movies), nullptr);
}

TEST(PlaylistDocumentTest, CopyWithSharesEveryCollection) {
    PlaylistDocument::Fields fields;
    fields.title = QStringLiteral("Provider");
    fields.sanitizedSourceLabel = QStringLiteral("http://provider.test/get.php");
    fields.sourceType = PlaylistSourceType::xtreamCodes;
    fields.channels = std::make_shared<const ChannelList>(ChannelList{channel("a", "x")});
    fields.movies = std::make_shared<const VodItemList>(VodItemList{movie("m")});
    fields.series = std::make_shared<const SeriesItemList>(SeriesItemList{series("s")});
    fields.warnings = QStringList{QStringLiteral("warn")};
    fields.detectedXmltvUrl = QStringLiteral("http://provider.test/xmltv.php");
    fields.loadedAt = Instant::fromMillis(1'700'000'000'000, false);
    // No index is supplied in Fields, so the copies below are made from a document that had to
    // provide its own.
    const PlaylistDocument original(std::move(fields));

    // The first argument replaces the title and the omitted second one keeps the source label. The
    // other values must come through unchanged.
    const PlaylistDocument renamed = original.copyWith(QStringLiteral("My TV"));
    EXPECT_EQ(utf8(renamed.title()), "My TV");
    EXPECT_EQ(utf8(renamed.sanitizedSourceLabel()), "http://provider.test/get.php");
    EXPECT_EQ(renamed.sourceType(), PlaylistSourceType::xtreamCodes);
    EXPECT_EQ(renamed.loadedAt(), original.loadedAt());
    EXPECT_EQ(renamed.warnings(), original.warnings());
    EXPECT_EQ(renamed.detectedXmltvUrl(), original.detectedXmltvUrl());

    // Equality of shared pointers means the same object, not equal contents. A copy that
    // duplicated a list or built its indexes again would fail here, even with identical items.
    const PlaylistDocument::Fields &a = original.shared();
    const PlaylistDocument::Fields &b = renamed.shared();
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.movies, b.movies);
    EXPECT_EQ(a.series, b.series);
    EXPECT_EQ(a.channelCategories, b.channelCategories);
    EXPECT_EQ(a.channelsByCategory, b.channelsByCategory);
    EXPECT_EQ(a.sectionErrors, b.sectionErrors);
    EXPECT_EQ(a.channelsById, b.channelsById);
    EXPECT_EQ(a.moviesById, b.moviesById);
    EXPECT_EQ(a.seriesById, b.seriesById);
    EXPECT_EQ(a.movieIdSet, b.movieIdSet);
    EXPECT_EQ(a.seriesIdSet, b.seriesIdSet);

    // An empty first argument means "keep the title", which lets the label be replaced alone.
    const PlaylistDocument relabelled = original.copyWith(std::nullopt, QStringLiteral("file:///redacted.m3u"));
    EXPECT_EQ(utf8(relabelled.title()), "Provider");
    EXPECT_EQ(utf8(relabelled.sanitizedSourceLabel()), "file:///redacted.m3u");
}

} // namespace
} // namespace nimbral
