/*
 * Checks what LibraryCacheCodec stores for a playlist and what it gives back. Documents built by
 * small helpers are written, unpacked and inspected as JSON, then read again; other rows feed
 * hand-written caches to the reader alone. The table test also runs the previous codec on the same
 * input, and the two must agree on the text, on the described fields and on which loads fail.
 * Later tests look at the notes for incomplete catalogues, member order, grouping and indexes of
 * long lists, sharing of repeated texts, and a cut gzip stream.
 */
#include "infrastructure/storage/library_cache_codec.h"
#include "infrastructure/storage/previous_library_cache_codec.h"

#include "core/io/gzip.h"
#include "core/json/json.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nimbral {
namespace {

using json::Json;

// Ends in a slash on purpose: the rebuilt addresses in the table have a single slash before "live"
// and "movie", so the reader must not double it.
const QString kCredentialsServer = "http://provider.example.com:8080/";
// The user "u" and the password "p" are the defaults of credentials(), so an address written with
// this prefix can come back identical after it was dropped from the cache and rebuilt.
const QString kLive = "http://provider.example.com:8080/live/u/p/";
const QString kMovie = "http://provider.example.com:8080/movie/u/p/";
// The time the fake clock reports. The row whose loadedAt is "yesterday" expects exactly this
// instant, which a real clock could not give.
const Instant kReadAt = Instant::fromMillis(1'760'000'000'000, true);

// The format decides the extension only for a channel stored without one: "42" becomes "42.ts"
// with mpegTs and "42.m3u8" with hls. A stored extension wins over it.
XtreamCredentials credentials(XtreamStreamFormat format = XtreamStreamFormat::mpegTs, QString username = "u",
                              QString password = "p") {
    return XtreamCredentials{kCredentialsServer, std::move(username), std::move(password), format};
}

// The id decides how the address is stored in an Xtream document: with the prefix "xtream_live_"
// the address is left out and the rest of the id, such as "42", is kept; "ch_9" keeps its address
// in full.
ChannelPtr channel(QString id, QString streamUrl, QString group = "News") {
    return std::make_shared<const Channel>(Channel::Fields{
        .id = std::move(id), .number = 1, .name = "Channel", .streamUrl = std::move(streamUrl), .group = group});
}

// For movies it is the stream id, not the item's id, that makes the writer leave out the address.
// The id here is fixed, so a row turns this on or off by passing "7" or std::nullopt.
VodItemPtr movie(std::optional<QString> vodStreamId, QString streamUrl, QString containerExtension = "mkv") {
    return std::make_shared<const VodItem>(VodItem::Fields{.id = "xtream_vod_7",
                                                           .vodStreamId = std::move(vodStreamId),
                                                           .number = 1,
                                                           .name = "Movie",
                                                           .streamUrl = std::move(streamUrl),
                                                           .category = "Action",
                                                           .containerExtension = std::move(containerExtension),
                                                           .isXtream = true});
}

// Builds a document with no series and no section errors. The load time is passed in local form,
// while describe() turns it back to UTC, so the comparison does not depend on the zone of the
// machine.
PlaylistDocument document(PlaylistSourceType type, ChannelList channels, VodItemList movies = {}) {
    return PlaylistDocument(PlaylistDocument::Fields{
        .title = "Stored title",
        .sourceType = type,
        .sanitizedSourceLabel = "Label",
        .channels = std::make_shared<const ChannelList>(std::move(channels)),
        .movies = std::make_shared<const VodItemList>(std::move(movies)),
        .loadedAt = kReadAt.toLocal(),
    });
}

Json storedJson(const PlaylistDocument &written) {
    // Goes through the real writer and unpacks its bytes, so the rows check what would lie on disk
    // and not an intermediate tree.
    const json::ParseResult parsed =
        json::parse(io::gzipDecompress(LibraryCacheCodec::_serializeAndCompressDocumentSync(written)));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be
    // used in a function that returns one.
    EXPECT_TRUE(parsed.ok());
    return parsed.value;
}

// Flattens a category list into one line that keeps its order. The virtual entry for three
// channels reads "__all__|All Channels|3|virtual" and a real group of two reads "News|News|2", so
// a wrong order, count or flag shows in a single comparison.
QString categoriesText(const PlaylistCategoryList &categories) {
    QStringList parts;
    for (const PlaylistCategoryPtr &category : categories) {
        parts << category->id() + "|" + category->name() + "|" + QString::number(category->itemCount()) +
                     (category->isVirtual() ? "|virtual" : "");
    }
    return parts.join(", ");
}

// The read document as "field -> text"; each table row checks the fields it names.
std::map<std::string, QString> describe(const PlaylistDocument &read) {
    // The table test compares the two codecs through this map, so a member that is missing here is
    // not compared between them on reading. A new member of the document needs an entry here to be
    // covered.
    std::map<std::string, QString> fields{
        {"title", read.title()},
        {"sourceType", enumName(read.sourceType())},
        {"label", read.sanitizedSourceLabel()},
        {"counts", QString("%1/%2/%3/%4")
                       .arg(read.unclassifiedLiveCount())
                       .arg(read.parseDurationMs())
                       .arg(read.malformedLineCount())
                       .arg(read.duplicateRemovedCount())},
        {"warnings", read.warnings().join("|")},
        {"loadedAt", read.loadedAt().toUtc().toIso()},
        {"liveCategories", categoriesText(read.channelCategories())},
        {"movieCategories", categoriesText(read.movieCategories())},
        {"seriesCategories", categoriesText(read.seriesCategories())},
    };
    // Sections without an error leave nothing behind, so an empty text means that the document has
    // no section errors at all.
    QStringList errors;
    for (const auto &[section, message] : read.sectionErrors())
        errors << enumName(section) + "=" + message;
    fields["sectionErrors"] = errors.join("; ");
    QStringList groups;
    // Only the size of each group is given, in the map's own order, as in "News:2, Live TV:1".
    // Which items a group holds is left to the test with the long lists.
    for (const auto &[group, members] : read.channelsByCategory())
        groups << group + ":" + QString::number(members->size());
    fields["channelsByCategory"] = groups.join(", ");
    for (std::size_t i = 0; i < read.channels().size(); ++i) {
        const Channel &c = *read.channels()[i];
        // Keys carry the position in the list that was read, not in the stored one. In the row
        // with [5,{},{"number":7.9,"id":"x"}] the 5 is skipped, so channel0 is the empty object
        // and gets the id "ch_0" and the number 1, and channel1 is "x" with 7.9 cut to 7.
        const std::string at = "channel" + std::to_string(i) + ".";
        // Headers are joined in the order they are kept. From {"A":"x","B":5,"C":null,"D":[1]}
        // comes "A=x;B=5": the number turns into text, while the null and the list are dropped.
        QStringList headers;
        for (const auto &[name, value] : c.httpHeaders())
            headers << name + "=" + value;
        fields[at + "id"] = c.id();
        fields[at + "number"] = QString::number(c.number());
        fields[at + "name"] = c.name();
        fields[at + "group"] = c.group();
        fields[at + "streamUrl"] = c.streamUrl();
        fields[at + "headers"] = headers.join(";");
    }
    for (std::size_t i = 0; i < read.movies().size(); ++i) {
        const VodItem &m = *read.movies()[i];
        const std::string at = "movie" + std::to_string(i) + ".";
        fields[at + "id"] = m.id();
        fields[at + "streamUrl"] = m.streamUrl();
        fields[at + "containerExtension"] = m.containerExtension();
        // An absent stream id gets a text of its own, so it can't pass for one that is present but
        // empty.
        fields[at + "vodStreamId"] = m.vodStreamId().value_or("<none>");
    }
    for (std::size_t i = 0; i < read.series().size(); ++i) {
        const SeriesItem &s = *read.series()[i];
        const std::string at = "series" + std::to_string(i) + ".";
        fields[at + "id"] = s.id();
        fields[at + "seriesId"] = s.seriesId();
        fields[at + "number"] = QString::number(s.number());
        QStringList episodes;
        for (const SeriesEpisode &e : s.m3uEpisodes()) {
            // The parts are id, season, episode, title and address, with "-" for a missing number.
            // For [null,{},{"seasonNumber":2.5}] the null is skipped and does not use up an index,
            // which gives "ep_0/-/-/Episode/" and then "ep_1/2/-/Episode/" with an empty address
            // at the end.
            episodes << e.id() + "/" + (e.seasonNumber() ? QString::number(*e.seasonNumber()) : "-") + "/" +
                            (e.episodeNumber() ? QString::number(*e.episodeNumber()) : "-") + "/" + e.title() + "/" +
                            e.streamUrl();
        }
        fields[at + "episodes"] = episodes.join(", ");
    }
    return fields;
}

// One row: what goes in (a document that is written and read back, or a stored cache that is only read),
// what the writer stores (JSON pointer -> value) and what the reader gives (field -> text; empty when
// the load must fail).
struct Case {
    const char *name;
    // When set, the row goes the whole way: it is written, its stored form is checked against the
    // members listed in the row, and the bytes are read again. When empty, the row starts from the
    // cache text below.
    std::optional<PlaylistDocument> written;
    const char *storedCache; // used when nothing is written
    // Used only for rebuilding addresses; without them a dropped address stays empty. The reader
    // trims each part and then encodes user and password: " my user " gives "my%20user", and
    // "p!*'() é~x " gives "p!*'()%20%C3%A9~x", where the inner space survives as %20 and the last
    // one is gone.
    std::optional<XtreamCredentials> credentials;
    // The trimmed name wins over the stored title: "  My List  " gives "My List". A blank name
    // counts as none and leaves "Stored", and when the cache has no title either, the result is
    // "Saved Playlist".
    QString playlistName;
    // A null as the expected value means that the member is written and holds null, not that it is
    // left out.
    std::vector<std::pair<const char *, Json>> stored;
    // Names the fields the row is about. An empty map in a row that loads still leaves the
    // comparison with the previous codec, which covers the whole description.
    std::map<std::string, QString> read;
    // Text members accept numbers and booleans, but number members are strict: the text "1", true,
    // an object and 1e300, which is beyond 64 bits, each fail the whole load. A null count is no
    // failure and reads as 0.
    bool loadFails = false;
};

TEST(LibraryCacheCodecTest, WritesWithoutCredentialsAndReadsBackWithRebuiltAddresses) {
    const PlaylistSourceType xtream = PlaylistSourceType::xtreamCodes;
    // The rows on extensions show where the search for a dot ends. "2.ts?x=1.2#f.g" gives "ts"
    // since query and fragment are cut first, and "3|User-Agent=VLC/3.0.20" gives none, although
    // cutting at the last slash alone would find "20". A segment that starts or ends with its dot,
    // and a bare host such as "provider.example.com", give none either.
    const Case cases[] = {
        {"Xtream live channel: id and extension kept, address rebuilt from the credentials",
         document(xtream, {channel("xtream_live_42", kLive + "42.m3u8")}),
         nullptr,
         credentials(),
         "",
         {{"/channels/0/streamUrl", ""}, {"/channels/0/xtreamStreamId", "42"}, {"/channels/0/xtreamExt", "m3u8"}},
         {{"channel0.streamUrl", kLive + "42.m3u8"}}},
        {"an address without extension stores none and takes MPEG-TS's",
         document(xtream, {channel("xtream_live_42", kLive + "42")}),
         nullptr,
         credentials(XtreamStreamFormat::mpegTs),
         "",
         {{"/channels/0/xtreamExt", nullptr}},
         {{"channel0.streamUrl", kLive + "42.ts"}}},
        {"an address without extension stores none and takes HLS's",
         document(xtream, {channel("xtream_live_42", kLive + "42")}),
         nullptr,
         credentials(XtreamStreamFormat::hls),
         "",
         {{"/channels/0/xtreamExt", nullptr}},
         {{"channel0.streamUrl", kLive + "42.m3u8"}}},
        {"the extension comes from the path: a dotted query or fragment does not count",
         document(xtream,
                  {channel("xtream_live_1", kLive + "1?token=a.b"), channel("xtream_live_2", kLive + "2.ts?x=1.2#f.g"),
                   channel("xtream_live_3", kLive + "3|User-Agent=VLC/3.0.20")}),
         nullptr,
         credentials(XtreamStreamFormat::hls),
         "",
         {{"/channels/0/xtreamExt", nullptr}, {"/channels/1/xtreamExt", "ts"}, {"/channels/2/xtreamExt", nullptr}},
         {{"channel0.streamUrl", kLive + "1.m3u8"}, {"channel1.streamUrl", kLive + "2.ts"}}},
        {"a dot at either end of the last segment is no extension; a host alone has none",
         document(xtream, {channel("xtream_live_1", kLive + ".hidden"), channel("xtream_live_2", kLive + "2."),
                           channel("xtream_live_3", "http://provider.example.com")}),
         nullptr,
         std::nullopt,
         "",
         {{"/channels/0/xtreamExt", nullptr}, {"/channels/1/xtreamExt", nullptr}, {"/channels/2/xtreamExt", nullptr}},
         {}},
        {"without credentials the address stays empty",
         document(xtream, {channel("xtream_live_42", kLive + "42.m3u8")}),
         nullptr,
         std::nullopt,
         "",
         {{"/channels/0/streamUrl", ""}},
         {{"channel0.streamUrl", ""}}},
        {"credentials are trimmed and percent-encoded with the component set",
         document(xtream, {channel("xtream_live_42", kLive + "42.ts")}),
         nullptr,
         XtreamCredentials{" http://h.example/ ", " my user ", "p!*'() é~x ", XtreamStreamFormat::mpegTs},
         "",
         {},
         {{"channel0.streamUrl", "http://h.example/live/my%20user/p!*'()%20%C3%A9~x/42.ts"}}},
        {"a password ending in a space is trimmed like the import does",
         document(xtream, {channel("xtream_live_42", kLive + "42.ts")}),
         nullptr,
         XtreamCredentials{kCredentialsServer, "u", "p!*'()é ", XtreamStreamFormat::mpegTs},
         "",
         {},
         {{"channel0.streamUrl", "http://provider.example.com:8080/live/u/p!*'()%C3%A9/42.ts"}}},
        {"a channel of an M3U document keeps its address whatever its id",
         document(PlaylistSourceType::remoteUrl, {channel("xtream_live_42", kLive + "42.ts")}),
         nullptr,
         credentials(),
         "",
         {{"/channels/0/streamUrl", (kLive + "42.ts").toStdString()},
          {"/channels/0/xtreamStreamId", nullptr},
          {"/channels/0/xtreamExt", nullptr}},
         {{"channel0.streamUrl", kLive + "42.ts"}}},
        {"an Xtream channel not named xtream_live_ keeps its address",
         document(xtream, {channel("ch_9", "http://other.example/9.ts")}),
         nullptr,
         credentials(),
         "",
         {{"/channels/0/streamUrl", "http://other.example/9.ts"}, {"/channels/0/xtreamStreamId", nullptr}},
         {{"channel0.streamUrl", "http://other.example/9.ts"}}},
        {"an Xtream movie with a stream id is stored empty and rebuilt with its container",
         document(xtream, {}, {movie("7", kMovie + "7.mkv")}),
         nullptr,
         credentials(),
         "",
         {{"/movies/0/streamUrl", ""}, {"/movies/0/vodStreamId", "7"}, {"/movies/0/containerExtension", "mkv"}},
         {{"movie0.streamUrl", kMovie + "7.mkv"}}},
        {"a movie without stream id keeps its address",
         document(xtream, {}, {movie(std::nullopt, "http://other.example/m.mp4")}),
         nullptr,
         credentials(),
         "",
         {{"/movies/0/streamUrl", "http://other.example/m.mp4"}},
         {{"movie0.streamUrl", "http://other.example/m.mp4"}}},
        {"a stored movie without container gets mp4",
         std::nullopt,
         R"({"movies":[{"vodStreamId":"7","streamUrl":"","isXtream":true}]})",
         credentials(XtreamStreamFormat::hls),
         "",
         {},
         {{"movie0.streamUrl", kMovie + "7.mp4"}, {"movie0.containerExtension", "mp4"}, {"movie0.id", "vod_0"}}},
        {"numbers and booleans stored where text belongs read as text",
         std::nullopt,
         R"({"channels":[{"xtreamStreamId":42,"name":true,"httpHeaders":{"A":"x","B":5,"C":null,"D":[1]}}],)"
         R"("movies":[{"vodStreamId":7}]})",
         credentials(),
         "",
         {},
         {{"channel0.streamUrl", kLive + "42.ts"},
          {"channel0.name", "true"},
          {"channel0.headers", "A=x;B=5"},
          {"movie0.streamUrl", kMovie + "7.mp4"}}},
        {"an unknown or missing source type reads as Xtream",
         std::nullopt,
         R"({"sourceType":"bogus"})",
         std::nullopt,
         "",
         {},
         {{"sourceType", "xtreamCodes"}}},
        {"a known source type is kept",
         std::nullopt,
         R"({"sourceType":"localFile"})",
         std::nullopt,
         "",
         {},
         {{"sourceType", "localFile"}}},
        {"categories: all, favourites, then groups in order of first appearance",
         std::nullopt,
         R"({"channels":[{"group":"News"},{"group":"News"},{}],"movies":[{},{"category":"Drama"}],"series":[{}]})",
         std::nullopt,
         "",
         {},
         {{"liveCategories",
           "__all__|All Channels|3|virtual, __favorites__|Favorites|0|virtual, News|News|2, Live TV|Live TV|1"},
          {"channelsByCategory", "News:2, Live TV:1"},
          {"movieCategories", "__all__|All Movies|2|virtual, Movies|Movies|1, Drama|Drama|1"},
          {"seriesCategories", "__all__|All Series|1|virtual, Series|Series|1"}}},
        {"defaults count only object elements; numbers are truncated",
         std::nullopt,
         R"({"channels":[5,{},{"number":7.9,"id":"x"}],"series":[{"m3uEpisodes":[null,{},{"seasonNumber":2.5}]}],)"
         R"("unclassifiedLiveCount":3.7,"parseDurationMs":null,"warnings":[" a ","",5,null]})",
         std::nullopt,
         "",
         {},
         {{"channel0.id", "ch_0"},
          {"channel0.number", "1"},
          {"channel0.name", "Channel"},
          {"channel0.group", "Live TV"},
          {"channel1.id", "x"},
          {"channel1.number", "7"},
          {"series0.id", "series_0"},
          {"series0.seriesId", "0"},
          {"series0.number", "1"},
          {"series0.episodes", "ep_0/-/-/Episode/, ep_1/2/-/Episode/"},
          {"counts", "3/0/0/0"},
          {"warnings", "a|5"},
          {"label", "Saved Source"}}},
        {"the record's trimmed playlist name is the title",
         std::nullopt,
         R"({"title":"Stored"})",
         std::nullopt,
         "  My List  ",
         {},
         {{"title", "My List"}}},
        {"a blank playlist name falls back to the stored title",
         std::nullopt,
         R"({"title":"Stored"})",
         std::nullopt,
         "   ",
         {},
         {{"title", "Stored"}}},
        {"without either, the title is Saved Playlist and the load time is the time of reading",
         std::nullopt,
         R"({"loadedAt":"yesterday"})",
         std::nullopt,
         "",
         {},
         {{"title", "Saved Playlist"}, {"loadedAt", kReadAt.toIso()}}},
        {"a text where a channel number belongs fails the load",
         std::nullopt,
         R"({"channels":[{"number":"1"}]})",
         std::nullopt,
         "",
         {},
         {},
         true},
        {"a boolean where a count belongs fails the load",
         std::nullopt,
         R"({"malformedLineCount":true})",
         std::nullopt,
         "",
         {},
         {},
         true},
        {"an object where an episode number belongs fails the load",
         std::nullopt,
         R"({"series":[{"m3uEpisodes":[{"episodeNumber":{}}]}]})",
         std::nullopt,
         "",
         {},
         {},
         true},
        {"a number beyond 64 bits fails the load",
         std::nullopt,
         R"({"movies":[{"number":1e300}]})",
         std::nullopt,
         "",
         {},
         {},
         true},
        {"a top-level value that is no object fails the load", std::nullopt, "[]", std::nullopt, "", {}, {}, true},
        {"text that is no JSON fails the load", std::nullopt, "{", std::nullopt, "", {}, {}, true},
    };
    // Outlives the loop, because the readers are handed its address. Both codecs get the same
    // clock, so their load times can't drift apart between the two calls.
    const FakeClock clock(kReadAt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        if (c.written) {
            bytes = LibraryCacheCodec::_serializeAndCompressDocumentSync(*c.written);
            // Compares the unpacked text byte for byte, so order of members and form of numbers
            // count too. The packed bytes are not compared, as equal content may be compressed in
            // different ways.
            EXPECT_EQ(io::gzipDecompress(bytes), json::dump(previous_library_cache::toCacheJson(*c.written)));
            const Json stored = storedJson(*c.written);
            for (const auto &[pointer, expected] : c.stored) {
                SCOPED_TRACE(pointer);
                // at() throws when the path does not exist, so a member that was renamed or
                // dropped ends the test here and is not taken for a null.
                EXPECT_EQ(stored.at(Json::json_pointer(pointer)), expected);
            }
        } else {
            // The text is taken as a C string and packed without any check, which lets a row hold
            // "{" or "[]" as the content of a sound gzip stream.
            bytes = io::gzipCompress(QByteArray(c.storedCache));
        }

        if (c.loadFails) {
            // The kind of failure matters as much as the failure: the previous codec is held to
            // the same exception just below, so callers see no difference between the two.
            EXPECT_THROW(LibraryCacheCodec::_decompressAndDeserializeDocumentSync(bytes, c.playlistName, std::nullopt,
                                                                                  c.credentials, &clock),
                         VaultContentError);
            EXPECT_THROW(previous_library_cache::decompressAndDeserialize(bytes, c.playlistName, std::nullopt,
                                                                          c.credentials, &clock),
                         VaultContentError);
            // There is no document to describe after a failed load, so the comparisons below must
            // be skipped.
            continue;
        }
        const PlaylistDocumentPtr read = LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
            bytes, c.playlistName, std::nullopt, c.credentials, &clock);
        // Compares the full description first, so a difference in a field that the row does not
        // mention is found as well.
        EXPECT_EQ(describe(*read), describe(*previous_library_cache::decompressAndDeserialize(
                                       bytes, c.playlistName, std::nullopt, c.credentials, &clock)));
        const std::map<std::string, QString> fields = describe(*read);
        for (const auto &[field, expected] : c.read) {
            SCOPED_TRACE(field);
            // A misspelt field name in a row stops the test here with a clear message; at() in the
            // next line would throw instead.
            ASSERT_TRUE(fields.count(field));
            EXPECT_EQ(fields.at(field), expected);
        }
    }
}

// The notes depend on three things together: the source type reads as Xtream, the sectionErrors
// member is absent, and the cache has channels but neither movies nor series. The rows vary the
// first two, and the check after the loop varies the third.
TEST(LibraryCacheCodecTest, AnXtreamCacheWithoutSectionErrorsAndWithOnlyChannelsAsksForTheOtherSections) {
    struct NotesCase {
        const char *name;
        // A piece of raw JSON that is pasted in as the first members of the cache object, so it
        // must have no comma at its end.
        const char *sourceTypeAndErrors;
        QString expected;
    };
    // The text describe() gives for two entries, movies before series, joined by "; ".
    const QString notes = "movies=Cached movie catalog was incomplete; refreshing from server...; "
                          "series=Cached series catalog was incomplete; refreshing from server...";
    // What counts is whether sectionErrors is present, not what it holds: an empty object and even
    // null suppress the notes. In the last row " down " is trimmed, "bogus" names no section, the
    // blank text for movies is dropped, and the number 5 reads as the text "5".
    const NotesCase cases[] = {
        {"Xtream without the member", R"("sourceType":"xtreamCodes")", notes},
        {"unknown type counts as Xtream", R"("sourceType":"other")", notes},
        {"an empty object is kept as no errors", R"("sourceType":"xtreamCodes","sectionErrors":{})", ""},
        {"a member of another type counts as present", R"("sourceType":"xtreamCodes","sectionErrors":null)", ""},
        {"an M3U source gets no notes", R"("sourceType":"remoteUrl")", ""},
        {"stored errors are trimmed; unknown sections and empty texts are dropped",
         R"("sourceType":"xtreamCodes","sectionErrors":{"tvGuide":" down ","bogus":"x","movies":"  ","series":5})",
         "tvGuide=down; series=5"},
    };
    const FakeClock clock(kReadAt);
    for (const NotesCase &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray cache = "{" + QByteArray(c.sourceTypeAndErrors) + ",\"channels\":[";
        // Ten empty objects are enough for ten channels, since missing members take their
        // defaults. The first one goes without a comma to keep the JSON well formed.
        for (int i = 0; i < 10; ++i)
            cache += i == 0 ? "{}" : ",{}";
        cache += "]}";
        const PlaylistDocumentPtr read = LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
            io::gzipCompress(cache), "", std::nullopt, std::nullopt, &clock);
        // No credentials are passed, so the notes do not depend on whether the addresses can be
        // rebuilt.
        EXPECT_EQ(describe(*read).at("sectionErrors"), c.expected);
    }

    // One movie is enough for the catalogue to count as complete.
    const PlaylistDocumentPtr withMovie = LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
        io::gzipCompress(R"({"channels":[{}],"movies":[{}]})"), "", std::nullopt, std::nullopt, &clock);
    // The text names no source type, which reads as Xtream, and it holds no series. Still no note
    // appears, for the series either, so the two catalogues are judged together.
    EXPECT_TRUE(withMovie->sectionErrors().empty());
}

// Fills one item of each kind as far as the cache can hold it, so a member that the writer forgets
// or the reader drops changes a key list or the final text. The document is a local file, which
// keeps the addresses in the cache and makes credentials unnecessary.
TEST(LibraryCacheCodecTest, EveryStoredMemberReadsBackInItsPlaceAndOrder) {
    // Shared by the channel, the movie and the episode. With two entries the order of the headers
    // is part of the comparison, and "User-Agent" before "Referer" is not alphabetical, so sorting
    // them would show.
    HttpHeaders headers;
    headers.insertOrAssign("User-Agent", "Agent/1");
    headers.insertOrAssign("Referer", "http://ref.example/");
    auto episodes = std::make_shared<SeriesEpisodeList>();
    // The duration in seconds is set although the cache has no member for it. The last check of
    // this test relies on that: the value must be gone after reading, while the label "45m" is
    // stored.
    episodes->push_back(SeriesEpisode(SeriesEpisode::Fields{.id = "e1",
                                                            .seasonNumber = 1,
                                                            .episodeNumber = 2,
                                                            .title = "Pilot",
                                                            .streamUrl = "http://cdn.example/s/e1.mkv",
                                                            .posterUrl = "http://cdn.example/e1.jpg",
                                                            .plot = "Plot",
                                                            .durationLabel = "45m",
                                                            .durationSeconds = 2700,
                                                            .containerExtension = "mkv",
                                                            .hasExplicitThumbnail = true,
                                                            .httpHeaders = headers}));
    auto series = std::make_shared<SeriesItemList>();
    series->push_back(std::make_shared<const SeriesItem>(SeriesItem::Fields{.id = "s1",
                                                                            .seriesId = "900",
                                                                            .number = 3,
                                                                            .name = "Show",
                                                                            .category = "Drama",
                                                                            .posterUrl = "p",
                                                                            .backdropUrl = "b",
                                                                            .plot = "pl",
                                                                            .genre = "g",
                                                                            .releaseDate = "2020",
                                                                            .rating = "8",
                                                                            .isXtream = false,
                                                                            .m3uEpisodes = episodes}));
    auto channels = std::make_shared<ChannelList>();
    channels->push_back(std::make_shared<const Channel>(Channel::Fields{.id = "c1",
                                                                        .number = 12,
                                                                        .name = "One",
                                                                        .streamUrl = "http://cdn.example/1.m3u8",
                                                                        .group = "News",
                                                                        .logoUrl = "l",
                                                                        .tvgId = "one.tv",
                                                                        .tvgName = "One TV",
                                                                        .language = "en",
                                                                        .country = "GB",
                                                                        .httpHeaders = headers}));
    auto movies = std::make_shared<VodItemList>();
    // The movie has no stream id, so the member is written as null and still takes its place in
    // the key list.
    movies->push_back(std::make_shared<const VodItem>(VodItem::Fields{.id = "m1",
                                                                      .vodStreamId = std::nullopt,
                                                                      .number = 4,
                                                                      .name = "Film",
                                                                      .streamUrl = "http://cdn.example/m.mp4",
                                                                      .category = "Action",
                                                                      .posterUrl = "p",
                                                                      .backdropUrl = "b",
                                                                      .containerExtension = "mp4",
                                                                      .rating = "7.5",
                                                                      .releaseYear = "1999",
                                                                      .plot = "pl",
                                                                      .durationLabel = "2h",
                                                                      .genre = "g",
                                                                      .httpHeaders = headers}));
    SectionErrors errors;
    errors.insertOrAssign(ContentSection::series, "Series failed");
    // The counts 5, 120, 2 and 1 all differ, so two members swapped by the writer or the reader
    // would be noticed. The load time has odd milliseconds, 123, which a form cut to whole seconds
    // would lose.
    const PlaylistDocument original(PlaylistDocument::Fields{
        .title = "T",
        .sourceType = PlaylistSourceType::localFile,
        .sanitizedSourceLabel = "file.m3u",
        .channels = channels,
        .unclassifiedLiveCount = 5,
        .movies = movies,
        .series = series,
        .parseDurationMs = 120,
        .malformedLineCount = 2,
        .duplicateRemovedCount = 1,
        .warnings = {"first", "second"},
        .sectionErrors = std::make_shared<const SectionErrors>(errors),
        .xtreamAccountInfo = XtreamAccountInfo("Active", std::nullopt, true, 1, 2, false, {"ts"}, "Europe/Paris"),
        .loadedAt = Instant::fromMillis(1'700'000'000'123, false),
    });

    const Json stored = storedJson(original);
    // Gives the keys in the order in which the object holds them. Comparing them as a vector
    // checks names, completeness and order at once, so adding a stored member means adding it here
    // at its place.
    const auto keysOf = [](const Json &object) {
        std::vector<std::string> keys;
        for (const auto &[key, value] : object.items())
            keys.push_back(key);
        return keys;
    };
    EXPECT_EQ(keysOf(stored), (std::vector<std::string>{
                                  "version", "title", "sourceType", "sanitizedSourceLabel", "unclassifiedLiveCount",
                                  "parseDurationMs", "malformedLineCount", "duplicateRemovedCount", "warnings",
                                  "sectionErrors", "xtreamAccountInfo", "loadedAt", "channels", "movies", "series"}));
    // xtreamStreamId and xtreamExt are written for a channel of a local file too, where they hold
    // null; the set of members does not depend on the source type.
    EXPECT_EQ(keysOf(stored["channels"][0]),
              (std::vector<std::string>{"id", "number", "name", "streamUrl", "xtreamStreamId", "xtreamExt", "group",
                                        "logoUrl", "tvgId", "tvgName", "language", "country", "httpHeaders"}));
    EXPECT_EQ(keysOf(stored["movies"][0]),
              (std::vector<std::string>{"id", "vodStreamId", "number", "name", "streamUrl", "category", "posterUrl",
                                        "backdropUrl", "containerExtension", "rating", "releaseYear", "plot",
                                        "durationLabel", "genre", "isXtream", "httpHeaders"}));
    EXPECT_EQ(keysOf(stored["series"][0]),
              (std::vector<std::string>{"id", "seriesId", "number", "name", "category", "posterUrl", "backdropUrl",
                                        "plot", "genre", "releaseDate", "rating", "isXtream", "m3uEpisodes"}));
    // Episodes have a list of their own: durationSeconds is missing from it, and httpHeaders comes
    // last as in channels and movies.
    EXPECT_EQ(
        keysOf(stored["series"][0]["m3uEpisodes"][0]),
        (std::vector<std::string>{"id", "seasonNumber", "episodeNumber", "title", "streamUrl", "posterUrl", "plot",
                                  "durationLabel", "containerExtension", "hasExplicitThumbnail", "httpHeaders"}));

    const FakeClock clock(kReadAt);
    // The empty playlist name leaves the stored title "T" in force, and with it the text of the
    // second writing can match the first. The guide address is an argument of the read and not
    // part of the cache.
    const PlaylistDocumentPtr read = LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
        LibraryCacheCodec::_serializeAndCompressDocumentSync(original), "", QString("http://guide.example/x.xml"),
        std::nullopt, &clock);
    // Whatever the cache keeps comes back unchanged; the rest is rebuilt.
    EXPECT_EQ(LibraryCacheCodec::cacheJsonText(*read), json::dump(stored));
    EXPECT_EQ(read->detectedXmltvUrl(), QString("http://guide.example/x.xml"));
    // The clock stands at another time, so equality shows that the stored load time was used and
    // not the time of reading.
    EXPECT_EQ(read->loadedAt(), original.loadedAt());
    EXPECT_EQ(read->channelsById().size(), 1u);
    // The groups are not stored, so finding the show under "Drama" means they were built again
    // from the item's category.
    EXPECT_EQ(read->seriesByCategory().find("Drama")->get()->size(), 1u);
    EXPECT_FALSE(read->series()[0]->m3uEpisodes()[0].durationSeconds().has_value());
}

// Items are read in runs on several threads and then joined: lists of a few thousand, with categories that
// come in runs, alternate, or first appear late, and ids that come again far apart. The categories and groups
// follow the order of the read lists, and the indexes are those the document builds from the lists itself.
TEST(LibraryCacheCodecTest, LongListsGroupAndIndexAsTheirReadOrderDoes) {
    // For 5000 items the limit is 3750. Item 0 falls under "Every fifth", item 1 under "Run 0",
    // item 401 under "Run 1", and item 3751 is the first late one with "Late 1", since 3751 % 3 is
    // 1. "Every fifth" thus cuts through the runs, and the late names appear only in the last
    // quarter, in the order 1, 2, 0.
    const auto categoryOf = [](int i, int count) {
        if (i > count * 3 / 4) return QString("Late %1").arg(i % 3);
        if (i % 5 == 0) return QString("Every fifth");
        return QString("Run %1").arg(i / 400);
    };
    auto channels = std::make_shared<ChannelList>();
    auto movies = std::make_shared<VodItemList>();
    auto series = std::make_shared<SeriesItemList>();
    // The number and the address follow i and not the id, so two channels with the same id remain
    // different items. The item with id "c0" comes at 0 and again at 4300.
    for (int i = 0; i < 5000; ++i) {
        // Every id below 700 comes twice, the second time some thousands of items later.
        channels->push_back(
            std::make_shared<const Channel>(Channel::Fields{.id = QString("c%1").arg(i % 4300),
                                                            .number = i,
                                                            .name = QString::number(i),
                                                            .streamUrl = QString("http://cdn.example/%1.ts").arg(i),
                                                            .group = categoryOf(i, 5000)}));
    }
    // 3000 movies with 2500 ids: the first 500 ids come back 2500 items later. Their late
    // categories start after item 2250.
    for (int i = 0; i < 3000; ++i) {
        movies->push_back(
            std::make_shared<const VodItem>(VodItem::Fields{.id = QString("m%1").arg(i % 2500),
                                                            .number = i,
                                                            .name = QString::number(i),
                                                            .streamUrl = QString("http://cdn.example/%1.mp4").arg(i),
                                                            .category = categoryOf(i, 3000)}));
    }
    // 2200 series with 2000 ids, of which the first 200 come back. The episode lists are empty, as
    // this test is about grouping and ids alone.
    for (int i = 0; i < 2200; ++i) {
        series->push_back(std::make_shared<const SeriesItem>(
            SeriesItem::Fields{.id = QString("s%1").arg(i % 2000),
                               .seriesId = QString::number(i),
                               .number = i,
                               .name = QString::number(i),
                               .category = categoryOf(i, 2200),
                               .m3uEpisodes = std::make_shared<SeriesEpisodeList>()}));
    }
    const PlaylistDocument original(PlaylistDocument::Fields{
        .sourceType = PlaylistSourceType::localFile, .channels = channels, .movies = movies, .series = series});

    const FakeClock clock(kReadAt);
    const PlaylistDocumentPtr read = LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
        LibraryCacheCodec::_serializeAndCompressDocumentSync(original), "", std::nullopt, std::nullopt, &clock);
    // A repeated id does not shorten the list: all 5000 channels must be there, although only 4300
    // ids exist. These are fatal checks, because the comparisons below mean little on lists of the
    // wrong length.
    ASSERT_EQ(read->channels().size(), channels->size());
    ASSERT_EQ(read->movies().size(), movies->size());
    ASSERT_EQ(read->series().size(), series->size());
    // Takes over the very lists that were read, without groups or indexes from the reader, so this
    // document has to build its own. Both then point to the same items, which is why addresses can
    // be compared further down.
    const PlaylistDocument indexedByDocument(PlaylistDocument::Fields{
        .channels = read->shared().channels, .movies = read->shared().movies, .series = read->shared().series});

    // Each category's items, in order of first appearance, as walking the list gives them.
    using Groups = std::vector<std::pair<QString, std::vector<const void *>>>;
    // A plain walk that serves as the reference. A new group goes to the end, so the groups stand
    // in order of first appearance, and the items of a group keep their order in the list. It
    // stores addresses, so two items with equal content are not confused.
    const auto walked = [](const auto &items, const auto &categoryOfItem) {
        Groups groups;
        for (const auto &item : items) {
            const QString category = categoryOfItem(*item);
            // A linear search is enough, as the fixture has no more than 14 groups in a list.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == category; });
            if (group == groups.end()) group = groups.insert(groups.end(), {category, {}});
            group->second.push_back(item.get());
        }
        return groups;
    };
    // Brings the reader's own grouping into the same form as the walk, so that a single comparison
    // covers group order, membership and the order within each group.
    const auto grouped = [](const auto &byCategory) {
        Groups groups;
        for (const auto &[name, members] : byCategory) {
            groups.push_back({name, {}});
            for (const auto &item : *members)
                groups.back().second.push_back(item.get());
        }
        return groups;
    };
    // Leaves out virtual entries such as "__all__", which have no counterpart in the groups that
    // the walk finds.
    const auto realCategories = [](const PlaylistCategoryList &categories) {
        std::vector<std::pair<QString, int64_t>> out;
        for (const PlaylistCategoryPtr &category : categories) {
            if (!category->isVirtual()) out.emplace_back(category->name(), category->itemCount());
        }
        return out;
    };
    const auto sizes = [](const Groups &groups) {
        std::vector<std::pair<QString, int64_t>> out;
        for (const auto &[name, members] : groups)
            out.emplace_back(name, static_cast<int64_t>(members.size()));
        return out;
    };
    // Keeps the order of the index and the address of the item behind each id. With repeated ids
    // it therefore shows which of the two items the index points to, and not just that the id is
    // known.
    const auto entries = [](const auto &index) {
        std::vector<std::pair<QString, const void *>> out;
        for (const auto &[id, item] : index)
            out.emplace_back(id, item.get());
        return out;
    };

    const Groups channelGroups = walked(read->channels(), [](const Channel &c) { return c.group(); });
    const Groups movieGroups = walked(read->movies(), [](const VodItem &m) { return m.category(); });
    const Groups seriesGroups = walked(read->series(), [](const SeriesItem &s) { return s.category(); });
    // Ten runs (0 to 9, as 3750 / 400 is 9), "Every fifth" and three late names make 14. If the
    // fixture is changed so that the groups collapse, this check fails before the others lose
    // their meaning.
    EXPECT_EQ(channelGroups.size(), 14u); // the fixture spreads the items as meant
    EXPECT_EQ(grouped(read->channelsByCategory()), channelGroups);
    EXPECT_EQ(grouped(read->moviesByCategory()), movieGroups);
    EXPECT_EQ(grouped(read->seriesByCategory()), seriesGroups);
    // The category list is a second result beside the groups, with names and counts of its own, so
    // it is checked against the same walk.
    EXPECT_EQ(realCategories(read->channelCategories()), sizes(channelGroups));
    EXPECT_EQ(realCategories(read->movieCategories()), sizes(movieGroups));
    EXPECT_EQ(realCategories(read->seriesCategories()), sizes(seriesGroups));
    // The total matches the live groups alone: virtual categories and those of movies and series
    // are not in it.
    EXPECT_EQ(read->totalCategories(), static_cast<int64_t>(channelGroups.size()));

    EXPECT_EQ(read->channelsById().size(), 4300u);
    // Compares with the index that the document builds for itself, so the rule for repeated ids is
    // not spelled out here; the reader just has to follow the same one, though its items were read
    // in separate runs.
    EXPECT_EQ(entries(read->channelsById()), entries(indexedByDocument.channelsById()));
    EXPECT_EQ(entries(read->moviesById()), entries(indexedByDocument.moviesById()));
    EXPECT_EQ(entries(read->seriesById()), entries(indexedByDocument.seriesById()));
    // The id sets are compared with their keys in order, so joining the runs in another order
    // would be noticed even with the same ids in the set.
    EXPECT_EQ(read->movieIdSet().keys(), indexedByDocument.movieIdSet().keys());
    EXPECT_EQ(read->seriesIdSet().keys(), indexedByDocument.seriesIdSet().keys());
}

// A playlist repeats categories, request headers and the poster of a series' episodes from record to record;
// read back, the records share one copy of each, as the playlist's own reading leaves them.
TEST(LibraryCacheCodecTest, TextsAndHeadersThatNeighbouringRecordsRepeatAreKeptOnce) {
    // Two header sets that differ in content: neighbours with equal headers should share one copy,
    // while a record with other headers must not be handed its neighbour's.
    HttpHeaders agent;
    agent.insertOrAssign("User-Agent", "Agent/1");
    agent.insertOrAssign("Referer", "http://ref.example/");
    HttpHeaders other;
    other.insertOrAssign("User-Agent", "Agent/2");
    // Every call passes its headers to a channel of its own, so any sharing found after reading
    // has to come from the reader, which starts from plain text.
    const auto channelIn = [&](QString id, QString group, const HttpHeaders &headers) {
        return std::make_shared<const Channel>(Channel::Fields{
            .id = id, .name = id, .streamUrl = "http://cdn.example/" + id, .group = group, .httpHeaders = headers});
    };
    // The rating is absent in the first two movies and present in the third, while category,
    // container and headers repeat throughout.
    const auto movieIn = [&](QString id, std::optional<QString> rating) {
        return std::make_shared<const VodItem>(VodItem::Fields{.id = id,
                                                               .name = id,
                                                               .streamUrl = "http://cdn.example/" + id + ".mkv",
                                                               .category = "Action",
                                                               .containerExtension = "mkv",
                                                               .rating = rating,
                                                               .httpHeaders = agent});
    };
    auto episodes = std::make_shared<SeriesEpisodeList>();
    for (const QString id : {"e1", "e2"}) {
        episodes->push_back(SeriesEpisode(SeriesEpisode::Fields{.id = id,
                                                                .title = id,
                                                                .streamUrl = "http://cdn.example/" + id + ".mkv",
                                                                .posterUrl = "http://img.example/show.jpg",
                                                                .containerExtension = "mkv",
                                                                .httpHeaders = agent}));
    }
    const PlaylistDocument original(PlaylistDocument::Fields{
        .sourceType = PlaylistSourceType::localFile,
        .channels = std::make_shared<const ChannelList>(ChannelList{
            channelIn("c1", "News", agent), channelIn("c2", "News", agent), channelIn("c3", "Sport", other)}),
        .movies = std::make_shared<const VodItemList>(
            VodItemList{movieIn("m1", std::nullopt), movieIn("m2", std::nullopt), movieIn("m3", "7.5")}),
        .series = std::make_shared<const SeriesItemList>(SeriesItemList{
            std::make_shared<const SeriesItem>(SeriesItem::Fields{.id = "s1",
                                                                  .name = "Show",
                                                                  .category = "Drama",
                                                                  .posterUrl = "http://img.example/show.jpg",
                                                                  .m3uEpisodes = episodes})}),
    });

    // Read as a local file, so addresses are stored and no credentials are needed. The clock is
    // left out, as the load time plays no part here.
    const PlaylistDocumentPtr read = LibraryCacheCodec::_decompressAndDeserializeDocumentSync(
        LibraryCacheCodec::_serializeAndCompressDocumentSync(original), "", std::nullopt, std::nullopt);
    const ChannelList &channels = read->channels();
    const VodItemList &movies = read->movies();
    const SeriesItem &series = *read->series().at(0);
    const SeriesEpisodeList &readEpisodes = series.m3uEpisodes();
    ASSERT_EQ(channels.size(), 3u);
    ASSERT_EQ(movies.size(), 3u);
    ASSERT_EQ(readEpisodes.size(), 2u);
    // Sharing must not alter the content, so the text that the read document would store is
    // compared before any address is.
    EXPECT_EQ(LibraryCacheCodec::cacheJsonText(*read), LibraryCacheCodec::cacheJsonText(original));

    // Equal values would compare equal even as separate copies, so the checks look at where the
    // characters lie: the same constData() means that both strings use one buffer.
    EXPECT_EQ(channels[0]->group().constData(), channels[1]->group().constData());
    // The accessor gives a reference, so equal addresses mean that both channels use one and the
    // same header object.
    EXPECT_EQ(&channels[0]->httpHeaders(), &channels[1]->httpHeaders());
    // The counterpart to the line above: sharing ends where the content changes, and the check
    // after it makes sure that the third channel has its own "Agent/2" and not the value of its
    // neighbour.
    EXPECT_NE(&channels[1]->httpHeaders(), &channels[2]->httpHeaders());
    EXPECT_EQ(channels[2]->httpHeaders(), other);
    EXPECT_EQ(movies[0]->category().constData(), movies[1]->category().constData());
    EXPECT_EQ(movies[0]->containerExtension().constData(), movies[1]->containerExtension().constData());
    EXPECT_EQ(&movies[0]->httpHeaders(), &movies[1]->httpHeaders());
    // The third movie differs from its neighbours in the rating only; its headers must still be
    // complete, whether shared or not.
    EXPECT_EQ(movies[2]->httpHeaders(), agent);
    // A value that was absent in the records before must not be carried on as absent.
    EXPECT_EQ(movies[2]->rating(), QString("7.5"));
    // Here the copy is shared across levels, between a series and the episodes inside it, and both
    // episodes are compared with the series and not just with each other.
    EXPECT_EQ(readEpisodes[0].posterUrl()->constData(), series.posterUrl()->constData());
    EXPECT_EQ(readEpisodes[1].posterUrl()->constData(), series.posterUrl()->constData());
    EXPECT_EQ(&readEpisodes[0].httpHeaders(), &readEpisodes[1].httpHeaders());
    EXPECT_EQ(readEpisodes[1].httpHeaders(), agent);
}

TEST(LibraryCacheCodecTest, ADamagedGzipStreamFailsTheRead) {
    QByteArray cut = LibraryCacheCodec::_serializeAndCompressDocumentSync(
        document(PlaylistSourceType::xtreamCodes, {channel("xtream_live_1", kLive + "1.ts")}));
    // A gzip stream ends in eight bytes, four of checksum and four of length. Cutting six leaves
    // the compressed data whole and only the trailer broken, so a reader that stopped at the end
    // of the data would miss the damage.
    cut.chop(6);
    // The failure keeps its own type and is not turned into the VaultContentError that bad JSON
    // inside a sound stream gives.
    EXPECT_THROW(LibraryCacheCodec::_decompressAndDeserializeDocumentSync(cut, "", std::nullopt, std::nullopt),
                 io::GzipFormatException);
}

} // namespace
} // namespace nimbral
