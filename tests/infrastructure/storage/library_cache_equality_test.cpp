// The streaming codec against the tree codec it replaced (previous_library_cache_codec.h): the same text in
// the file, and the same documents read from either codec's files by either reader.

#include "infrastructure/storage/library_cache_codec.h"
#include "infrastructure/storage/previous_library_cache_codec.h"

#include "m3u_playlist_generator.h"
#include "xtream_catalog_generator.h"
#include "xtream_library_inputs.h"

#include "core/io/gzip.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <limits>

namespace nimbral {
namespace library_cache_equality {
namespace {

// The fixed time behind the fake clock of both readers. A cache without a readable loadedAt takes
// the clock's time, so with a running clock two readings of one file could differ in that field
// alone.
const Instant kReadAt = Instant::fromMillis(1'760'000'000'000, true);
// Handed to both readers as the detected guide address. The tree writer puts no such member in the
// cache, so a reader has to carry this argument into the document, and fingerprint() checks that
// it does.
const QString kGuide = "http://guide.example/x.xml";

// Every stored text form in one string, with the oddities the escaping has to get right.
const QString kOddText = QString("q\" b\\ s/ \b\f\n\r\t \x01\x1f\x7f é 日本 ") + QChar(0xD83D) + QChar(0xDE00) +
                         " lone:" + QChar(0xDC00) + QChar(0xD800) + "x end:" + QChar(0xD83D);

// Both readers rebuild Xtream addresses from these values. The server address ends in a slash, the
// user name has a space and the password an @, so joining and escaping show up in the result. The
// hls format supplies the extension for a live channel whose cache entry has none.
XtreamCredentials credentials() {
    return XtreamCredentials{"http://provider.example.com:8080/", "us er", "p@ss", XtreamStreamFormat::hls};
}

// Writes the categories in list order, so a different order makes a different text. One real
// category "News" with three items becomes "News|News|3;", and a virtual one gets "|v" before the
// semicolon.
QString categoriesText(const PlaylistCategoryList &categories) {
    QString out;
    for (const PlaylistCategoryPtr &category : categories)
        out += category->id() + "|" + category->name() + "|" + QString::number(category->itemCount()) +
               (category->isVirtual() ? "|v" : "") + ";";
    return out;
}

// Holds the name and size of each group in the map's own iteration order, but not which items are
// in it. A group "News" with three members becomes "News:3;".
template <typename Map> QString groupsText(const Map &map) {
    QString out;
    for (const auto &[name, members] : map)
        out += name + ":" + QString::number(members->size()) + ";";
    return out;
}

// All a read document holds: the stored text of it, plus what that text leaves out or the reader rebuilds.
QByteArray fingerprint(const PlaylistDocument &read) {
    // Collects what the cache text cannot show, above all the addresses. The writer stores an
    // empty streamUrl for items whose address is rebuilt, so a wrongly rebuilt one would go
    // unnoticed in the JSON.
    QString rebuilt;
    for (const ChannelPtr &channel : read.channels())
        rebuilt += channel->streamUrl() + "\n";
    for (const VodItemPtr &movie : read.movies())
        rebuilt += movie->streamUrl() + "\n";
    // Categories are not stored either. The reader derives them, virtual entries included, from
    // the items it has read.
    rebuilt += categoriesText(read.channelCategories()) + categoriesText(read.movieCategories()) +
               categoriesText(read.seriesCategories()) + "\n";
    // The three maps are built apart from the category lists, so they are compared in their own
    // right.
    rebuilt += groupsText(read.channelsByCategory()) + groupsText(read.moviesByCategory()) +
               groupsText(read.seriesByCategory()) + "\n";
    rebuilt += read.detectedXmltvUrl().value_or("<none>") + "|" + read.loadedAt().toUtc().toIso() + "|" +
               QString::number(read.channelsById().size());
    // The streaming writer produces this part for every document, whichever reader made it. A
    // difference between two fingerprints therefore comes from the documents and not from two ways
    // of writing them.
    return LibraryCacheCodec::cacheJsonText(read) + "\n" + rebuilt.toUtf8();
}

// Both members are compressed files of one document. They are handed back so that a caller can
// also compare their sizes.
struct Written {
    QByteArray previous;
    QByteArray streamed;
};

// Both codecs' files of the document hold the same text, and every reader gives the same document from both.
Written expectSameFilesAndDocuments(const PlaylistDocument &document) {
    // Braces fill the members in the order they are declared, so the tree codec's file has to come
    // first.
    Written files{previous_library_cache::serializeAndCompress(document),
                  LibraryCacheCodec::_serializeAndCompressDocumentSync(document)};
    // The texts are compared after decompression, because the compressed bytes may differ: the
    // streaming writer deflates its slices apart.
    EXPECT_EQ(io::gzipDecompress(files.streamed), io::gzipDecompress(files.previous));

    // One clock and one set of credentials serve all four readings, so the codec and the file are
    // the only things that change between them.
    const FakeClock clock(kReadAt);
    const std::optional<XtreamCredentials> secret = credentials();
    // The tree reader on its own file sets the expected result, and the other three pairings of
    // reader and file are held against it. The empty playlist name makes the stored title count.
    // Nothing is caught here, so a reader that throws fails the test.
    const QByteArray expected =
        fingerprint(*previous_library_cache::decompressAndDeserialize(files.previous, "", kGuide, secret, &clock));
    EXPECT_EQ(fingerprint(*LibraryCacheCodec::_decompressAndDeserializeDocumentSync(files.previous, "", kGuide, secret,
                                                                                    &clock)),
              expected)
        << "a file of the tree codec read by the streaming reader";
    EXPECT_EQ(
        fingerprint(*previous_library_cache::decompressAndDeserialize(files.streamed, "", kGuide, secret, &clock)),
        expected)
        << "a streamed file read by the tree codec's reader";
    EXPECT_EQ(fingerprint(*LibraryCacheCodec::_decompressAndDeserializeDocumentSync(files.streamed, "", kGuide, secret,
                                                                                    &clock)),
              expected)
        << "a streamed file read back";
    // Failed expectations above do not stop the function, so the files are returned in that case
    // too.
    return files;
}

// Adds the entries in the given order, and a repeated name would replace the earlier value. Two
// names with different lone surrogates are still different strings here, so both stay until they
// are written.
HttpHeaders headers(std::initializer_list<std::pair<QString, QString>> entries) {
    HttpHeaders out;
    for (const auto &[name, value] : entries)
        out.insertOrAssign(name, value);
    return out;
}

// Builds a document in which each item exercises a branch of the writer. The type decides whether
// channels with an Xtream id lose their address in the cache. Without items the three lists are
// empty but not null, while the document's own members stay filled.
PlaylistDocument edgeDocument(PlaylistSourceType type, bool withItems) {
    // The odd text serves once as a header value and once as a header name, since names become
    // JSON keys and go through another conversion than values.
    const HttpHeaders oddHeaders = headers({{"User-Agent", kOddText}, {kOddText, "v"}});
    // Two names that are one key once their lone surrogates are replaced.
    const HttpHeaders collidingHeaders =
        headers({{QString("X-") + QChar(0xD800), "first"}, {"Y", "y"}, {QString("X-") + QChar(0xDC00), "second"}});
    auto channels = std::make_shared<ChannelList>();
    auto movies = std::make_shared<VodItemList>();
    auto series = std::make_shared<SeriesItemList>();
    if (withItems) {
        // In an Xtream document this channel is stored with the stream id "42" and an empty
        // address, and the reader puts the address together from the credentials. In an M3U
        // document the address is stored as it is. The number is the largest an int64 holds, and
        // tvgId is present but empty.
        channels->push_back(std::make_shared<const Channel>(
            Channel::Fields{.id = "xtream_live_42",
                            .number = std::numeric_limits<int64_t>::max(),
                            .name = kOddText,
                            .streamUrl = "http://provider.example.com:8080/live/u/p/42.m3u8",
                            .group = kOddText,
                            .logoUrl = kOddText,
                            .tvgId = "",
                            .httpHeaders = oddHeaders}));
        // The id is the bare prefix, so the stream id taken from it is empty. In an Xtream
        // document the address is cleared all the same, and the reader leaves it empty because it
        // has no id to build from. The address ends in a dot with nothing after it, and the number
        // is the smallest an int64 holds.
        channels->push_back(
            std::make_shared<const Channel>(Channel::Fields{.id = "xtream_live_",
                                                            .number = std::numeric_limits<int64_t>::min(),
                                                            .name = "",
                                                            .streamUrl = "http://h/live/u/p/7.",
                                                            .group = "",
                                                            .httpHeaders = collidingHeaders}));
        // Without the Xtream prefix in its id, the channel keeps its address in both document
        // types, including the part after the bar.
        channels->push_back(
            std::make_shared<const Channel>(Channel::Fields{.id = "ch_3",
                                                            .number = -5,
                                                            .name = "Plain",
                                                            .streamUrl = "http://cdn.example/3.ts|Referer=x",
                                                            .group = "News",
                                                            .tvgName = "T",
                                                            .language = "en",
                                                            .country = "GB"}));
        // For movies the item decides and not the document. This one is marked Xtream and has a
        // stream id, so its address is stored empty even in the M3U document and comes back as the
        // movie prefix followed by "7.mkv".
        movies->push_back(std::make_shared<const VodItem>(
            VodItem::Fields{.id = "xtream_vod_7",
                            .vodStreamId = "7",
                            .number = 1,
                            .name = kOddText,
                            .streamUrl = "http://provider.example.com:8080/movie/u/p/7.mkv",
                            .category = "Action",
                            .containerExtension = "mkv",
                            .rating = "7.5",
                            .isXtream = true,
                            .httpHeaders = oddHeaders}));
        // A stream id alone is not enough: with isXtream false the address is written out. The
        // container extension is empty here.
        movies->push_back(std::make_shared<const VodItem>(VodItem::Fields{.id = "m2",
                                                                          .vodStreamId = "8",
                                                                          .number = 2,
                                                                          .name = "Not Xtream",
                                                                          .streamUrl = "http://cdn/m.mp4",
                                                                          .category = kOddText,
                                                                          .containerExtension = "",
                                                                          .isXtream = false}));
        // Episode addresses are always stored in full, so the first episode mainly tests texts,
        // numbers and headers.
        auto episodes = std::make_shared<SeriesEpisodeList>();
        episodes->push_back(SeriesEpisode(SeriesEpisode::Fields{.id = "e1",
                                                                .seasonNumber = 1,
                                                                .episodeNumber = 2,
                                                                .title = kOddText,
                                                                .streamUrl = "http://cdn/e1.mkv",
                                                                .plot = kOddText,
                                                                .containerExtension = "mkv",
                                                                .hasExplicitThumbnail = true,
                                                                .httpHeaders = oddHeaders}));
        // Names just an id and two empty texts and leaves the other fields at their defaults.
        episodes->push_back(SeriesEpisode(SeriesEpisode::Fields{.id = "e2", .title = "", .streamUrl = ""}));
        series->push_back(std::make_shared<const SeriesItem>(SeriesItem::Fields{.id = "s1",
                                                                                .seriesId = "900",
                                                                                .number = 3,
                                                                                .name = kOddText,
                                                                                .category = "Drama",
                                                                                .plot = kOddText,
                                                                                .releaseDate = "2020",
                                                                                .isXtream = true,
                                                                                .m3uEpisodes = episodes}));
        // An empty episode list has to be written as an empty array. The empty seriesId and the
        // number 0 are stored values, which the reader must not take for missing ones.
        series->push_back(std::make_shared<const SeriesItem>(
            SeriesItem::Fields{.id = "s2",
                               .seriesId = "",
                               .number = 0,
                               .name = "No episodes",
                               .category = "Drama",
                               .m3uEpisodes = std::make_shared<SeriesEpisodeList>()}));
    }
    // The sections are put in with tvGuide before movies, and both codecs have to write them in
    // the same order.
    SectionErrors errors;
    errors.insertOrAssign(ContentSection::tvGuide, kOddText);
    errors.insertOrAssign(ContentSection::movies, "Movies failed");
    // The tree writer stores all three warnings, but its reader trims them and drops blank ones,
    // so a document read back holds two. The negative malformed count checks that numbers pass
    // through without being clamped.
    return PlaylistDocument(PlaylistDocument::Fields{
        .title = kOddText,
        .sourceType = type,
        .sanitizedSourceLabel = "label \"quoted\"",
        .channels = channels,
        .unclassifiedLiveCount = 5,
        .movies = movies,
        .series = series,
        .parseDurationMs = 120,
        .malformedLineCount = -2,
        .duplicateRemovedCount = 1,
        .warnings = {kOddText, "", "second"},
        .sectionErrors = std::make_shared<const SectionErrors>(errors),
        .xtreamAccountInfo = XtreamAccountInfo("Active", std::nullopt, true, 1, 2, false, {"ts", kOddText}, "UTC"),
        .loadedAt = Instant::fromMillis(1'700'000'000'123, false),
    });
}

TEST(LibraryCacheEqualityTest, EdgeCasesWriteTheSameTextAndReadTheSame) {
    // The name goes into the failure message, since the documents themselves are too large to
    // print usefully.
    struct Case {
        const char *name;
        PlaylistDocument document;
    };
    // The first two cases have the same items and differ in source type, which changes how channel
    // addresses are stored. The last has no field set, so the defaults of Fields are written and
    // read.
    const Case cases[] = {
        {"Xtream document with every odd text", edgeDocument(PlaylistSourceType::xtreamCodes, true)},
        {"M3U document with every odd text", edgeDocument(PlaylistSourceType::localFile, true)},
        {"no items at all", edgeDocument(PlaylistSourceType::xtreamCodes, false)},
        {"the empty document", PlaylistDocument(PlaylistDocument::Fields{})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The returned files are not needed: for documents this small the compressed size says
        // nothing about the slices.
        expectSameFilesAndDocuments(c.document);
    }
}

// What a reader makes of a cache: the document, or the message it fails with.
template <typename Read> QByteArray outcomeOf(Read read) {
    // Only the error for refused content counts as an outcome. Any other exception passes through
    // and fails the test instead of being compared.
    try {
        return fingerprint(*read());
    } catch (const VaultContentError &error) {
        // A fingerprint starts with JSON text, so this prefix tells a failure from a document. The
        // test of the nesting limit relies on it.
        return QByteArray("fails: ") + error.what();
    }
}

// Hand-written caches where finding each item's end before reading it could go wrong: both readers give the
// same document or fail with the same message.
TEST(LibraryCacheEqualityTest, CachesThatAreHardToSplitReadTheSameOrFailTheSame) {
    // Neighbouring literals without a comma between them form one text, so the first three item
    // lists belong to a single cache. In it the movie number -7.9 is cut to -7 by the tree reader.
    // The last text is an ordinary literal, because its \t has to become a real tab character,
    // which JSON does not allow unescaped inside a string.
    const char *const texts[] = {
        // Quotes, backslashes and brackets inside strings; nested header objects; repeated keys.
        R"({"channels":[{"id":"a\"}],[{","name":"]}\\","group":"{[\"","httpHeaders":{"X":"}","Y":{"n":[1,{"z":"]"}]},)"
        R"("X":"last","Z":"z","Z":null}},{"id":"b","id":"c","number":2,"number":null,"xtreamStreamId":"9"}],)"
        R"("movies":[{"name":12,"category":1.5,"posterUrl":true,"rating":18446744073709551615,"number":-7.9,)"
        R"("vodStreamId":"7","isXtream":true,"streamUrl":""}],)"
        R"("series":[{"m3uEpisodes":[5,{"title":"{\u007d","seasonNumber":2.5},[{"id":"x"}],{}],"m3uEpisodes":[{"id":"e"}]}]})",
        // Elements that are no objects, and lists that are no lists or come again.
        R"({"channels":[5,"s",[{"id":"x"}],null,{},true],"movies":{"x":[{"id":"m"}]},"series":[{"id":"a"}],"series":[]})",
        R"({"channels":[{"id":"kept"}],"title":"t","channels":[{"id":"again"}]} )",
        // Refused content, in text order with broken text.
        R"({"channels":[{"number":"x"}],"title":})",
        R"({"channels":[{"number":1 "id":"a"},{"number":"x"}]})",
        R"({"movies":[{"number":"movie"}],"channels":[{"number":"channel"}]})",
        R"({"channels":[{"number":"first"}],"channels":[]})",
        R"({"series":[{"m3uEpisodes":[{"episodeNumber":1e300}]}],"channels":[{"number":"later"}]})",
        R"({"channels":[{"number":1},{"number":2.0},{"number":"three"},{"number":4}]})",
        // Broken and cut text.
        R"({"channels":[{"id":"a"},{"id":"b")",
        R"({"channels":[{"id":"a\"}]})",
        R"({"channels":[{"id":"a"}{"id":"b"}]})",
        R"({"channels":[{"id":"a"},]})",
        R"({"channels":[{"id":"a\x"}]})",
        R"({"channels":[{"id":"\ud800"}]})",
        R"({"channels":[{"id":"a"}],"movies":[{"id":[}]})",
        R"({"channels":[{"id":"a"}]}]})",
        "{\"channels\":[{\"id\":\"tab\there\"}]}",
    };
    // Most of these texts have no loadedAt, so the readers fall back on this clock and must get
    // the same time from it.
    const FakeClock clock(kReadAt);
    const std::optional<XtreamCredentials> secret = credentials();
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // The readers take compressed files, so the text is packed first. Both get the same bytes.
        const QByteArray file = io::gzipCompress(QByteArray(text));
        // Messages are compared as well as documents, so the two readers must also agree on which
        // error in a text is met first.
        EXPECT_EQ(outcomeOf([&] {
                      return LibraryCacheCodec::_decompressAndDeserializeDocumentSync(file, "", kGuide, secret, &clock);
                  }),
                  outcomeOf([&] {
                      return previous_library_cache::decompressAndDeserialize(file, "", kGuide, secret, &clock);
                  }));
    }
}

// Guards the depth limit at its edge, where a reader that takes items out of the list and parses
// them apart could count levels from the wrong start.
TEST(LibraryCacheEqualityTest, AnItemNestedToTheLimitReadsAndOneLevelDeeperFails) {
    const FakeClock clock(kReadAt);
    // The top-level object, the list and the item take three levels.
    for (const int levels : {json::kMaxNestingDepth - 3, json::kMaxNestingDepth - 2}) {
        SCOPED_TRACE(levels);
        // The brackets sit in a member that no item field uses, so depth alone decides. With
        // kMaxNestingDepth - 3 pairs the whole text is exactly at the limit, and with one pair
        // more it is one level over. The movie after it shows whether reading goes on past the
        // deep item.
        const QByteArray text = R"({"channels":[{"id":"a","x":)" + QByteArray(levels, '[') + QByteArray(levels, ']') +
                                R"(}],"movies":[{"id":"m"}]})";
        const QByteArray file = io::gzipCompress(text);
        const QByteArray streamed = outcomeOf([&] {
            return LibraryCacheCodec::_decompressAndDeserializeDocumentSync(file, "", kGuide, std::nullopt, &clock);
        });
        EXPECT_EQ(streamed, outcomeOf([&] {
                      return previous_library_cache::decompressAndDeserialize(file, "", kGuide, std::nullopt, &clock);
                  }));
        // Equal outcomes alone would also pass if both readers accepted or refused both texts.
        // This pins the limit: the first text has to be read and the second has to fail.
        EXPECT_EQ(streamed.startsWith("fails: "), levels > json::kMaxNestingDepth - 3);
    }
}

// Libraries of a hundred thousand entries, in which every list spans several of the slices the writer deflates
// apart. One case per library, so the two can run in different test processes.
enum class GeneratedLibrary { providerPlaylist, xtreamLibrary };

// Has no state of its own and exists to carry the parameter.
class LibraryCacheGeneratedEqualityTest : public ::testing::TestWithParam<GeneratedLibrary> {};

// Makes the document without any cache codec: one library comes from parsing generated M3U text,
// the other from catalogue inputs through the Xtream builder.
PlaylistDocumentPtr generated(GeneratedLibrary library) {
    if (library == GeneratedLibrary::providerPlaylist)
        return M3uParser().parseBytesSync(
            bench::M3uPlaylistGenerator(bench::M3uPlaylistShape::provider).generate(100'000), "bench",
            PlaylistSourceType::localFile, "Bench");
    // The three sizes add up to the same 100,000 entries as the playlist: 30,000, 60,000 and
    // 10,000.
    return XtreamLibraryBuilder::buildFullLibraryDocumentSync(
        bench::decodedLibraryInputs(bench::XtreamCatalogGenerator().generate(
            bench::XtreamCatalogSize{.liveStreams = 30'000, .movies = 60'000, .series = 10'000})));
}

TEST_P(LibraryCacheGeneratedEqualityTest, WritesTheSameTextAndReadsTheSame) {
    // The document is built once and then serves the size checks, both writers and the comparison.
    const PlaylistDocumentPtr document = generated(GetParam());
    // A playlist's episodes gather into series, so its hundred thousand entries are fewer items.
    ASSERT_GE(document->channels().size() + document->movies().size() + document->series().size(), 50'000u);
    // Each list has to be longer than one slice. Otherwise the case would pass without ever
    // joining two slices, where a comma could be lost or doubled.
    EXPECT_GT(document->channels().size(), LibraryCacheCodec::itemsPerSlice);
    EXPECT_GT(document->movies().size(), LibraryCacheCodec::itemsPerSlice);
    // Series have a slice size of their own, so they are checked against that one.
    EXPECT_GT(document->series().size(), LibraryCacheCodec::seriesPerSlice);
    // The files are kept for the size check below. An earlier file of 1,000 bytes allows a
    // streamed one of up to 1,100.
    const Written files = expectSameFilesAndDocuments(*document);
    // Slices deflated apart lose a little of what one stream finds; the file may grow by 10 % at most.
    EXPECT_LE(files.streamed.size(), files.previous.size() * 11 / 10);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryCacheGeneratedEqualityTest,
                         ::testing::Values(GeneratedLibrary::providerPlaylist, GeneratedLibrary::xtreamLibrary),
                         [](const ::testing::TestParamInfo<GeneratedLibrary> &info) {
                             // GoogleTest puts this text into the test's name, so each value needs
                             // its own name made of letters, digits or underscores.
                             return info.param == GeneratedLibrary::providerPlaylist ? "ProviderShapedM3uPlaylist"
                                                                                     : "XtreamLibrary";
                         });

} // namespace
} // namespace library_cache_equality
} // namespace nimbral
