/*
 * Pins, table by table, the rules that turn the lines of a playlist entry into a result: metadata
 * from the #EXTINF line, the stream address with its pipe headers, the guide address from the
 * header line, and then section, group and series data. The tests call the parser's single steps
 * directly instead of parsing a whole playlist, so a failing row points at one rule. Only the
 * section test chains two steps, handing the metadata it has read to the classifier along with the
 * same address. In the tables a null pointer stands for an absent value.
 */
#include "infrastructure/playlist/m3u_entry_rules.h"

#include <gtest/gtest.h>

using nimbral::HttpHeaders;
using nimbral::M3uParser;
using EntryKind = M3uParser::EntryKind;
using namespace Qt::Literals::StringLiterals;

namespace {

// Null and empty stay apart: nullptr becomes an absent value, u"" a present but empty string. The
// expected columns depend on this, because a missing attribute has to come out absent, not empty.
std::optional<QString> opt(const char16_t *text) {
    if (text == nullptr) return std::nullopt;
    return QString::fromUtf16(text);
}

// The view copies nothing and points at the caller's characters. The tables pass string literals,
// which live as long as the program.
std::optional<QStringView> optView(const char16_t *text) {
    if (text == nullptr) return std::nullopt;
    return QStringView(text);
}

// The defaults serve tests that look at the #EXTINF line alone. The placeholder 7 is the number in
// the expected name "Channel 7". While a line is given, the address does not supply the name: a
// bare "#EXTINF:-1" yields "Channel 7", not "x.ts".
M3uParser::ExtInfMetadata metadataOf(const char16_t *line, const char16_t *pendingGroup = nullptr,
                                     int64_t placeholder = 7, const char16_t *address = u"http://h/x.ts") {
    return M3uParser::_parseExtInfMetadata(optView(line), optView(pendingGroup), placeholder, address);
}

} // namespace

TEST(M3uExtInfMetadata, SplitsNameAtFirstCommaOutsideDoubleQuotes) {
    struct Case {
        const char16_t *line;
        const char16_t *name;
        const char16_t *tvgName;
    };
    // The name is the trimmed text after the first comma with an even number of double quotes
    // before it. In the first row the comma inside "A, B" follows one quote and is skipped; the
    // one after group-title="G" follows four, so the name is "Display, Name" with its own comma
    // kept. If that text is blank or there is no such comma, tvg-name takes over, and if that is
    // blank too, "Channel " plus the placeholder.
    const Case cases[] = {
        {u"#EXTINF:-1 tvg-name=\"A, B\" group-title=\"G\",Display, Name ", u"Display, Name", u"A, B"},
        // Single quotes do not protect the comma; the unclosed quote becomes part of a bare value.
        {u"#EXTINF:-1 tvg-name='A, B',X", u"B',X", u"'A"},
        {u"#EXTINF:-1 tvg-name=\"Only Tvg\"", u"Only Tvg", u"Only Tvg"},
        {u"#EXTINF:-1 tvg-name=\"T\",   ", u"T", u"T"},
        {u"#EXTINF:-1", u"Channel 7", nullptr},
        {u"#EXTINF:-1 tvg-name=\"  \",", u"Channel 7", nullptr},
        // Every double quote toggles, wherever it stands; an unclosed one hides every later comma.
        {u"#EXTINF:-1 x=\"a\"b\"c,d\",Name", u"Name", nullptr},
        {u"#EXTINF:-1 tvg-name=\"T\" \"open,Name", u"T", u"T"},
        {u"#EXTINF:-1,\"Quoted\", Name", u"\"Quoted\", Name", nullptr},
        // Units whose bytes hold a comma or a quote are neither.
        {u"#EXTINF:-1 tvg-name=\"\u012C\u2C00\u0122\",\u2200N\u012C", u"\u2200N\u012C", u"\u012C\u2C00\u0122"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        const auto metadata = metadataOf(c.line);
        EXPECT_EQ(metadata.name, QString::fromUtf16(c.name));
        EXPECT_EQ(metadata.tvgName, opt(c.tvgName));
    }
}

TEST(M3uExtInfMetadata, ReadsAttributesInAnyCaseWithTheirFallbacks) {
    struct Case {
        const char16_t *line;
        const char16_t *pendingGroup;
        const char16_t *group;
        const char16_t *tvgId;
        const char16_t *type;
        const char16_t *language;
        const char16_t *country;
    };
    // The order of preference is group-title, group, pending group; for the other fields the tvg-
    // form comes before the plain one, and tvg-id before channel-id. Groups are trimmed, and an
    // empty group-title counts as missing, so " Pending " is used as "Pending". With no source at
    // all the group stays absent here; default names such as "Series" are added only by the
    // classification.
    const Case cases[] = {
        {u"#EXTINF:-1 TVG-ID=\"x\" Group-Title=\" News \" group=\"Other\",N", u"Pending", u"News", u"x", nullptr,
         nullptr, nullptr},
        {u"#EXTINF:-1 group=\"Other\" channel-id=c type=movie language=en country=uk,N", u"Pending", u"Other", u"c",
         u"movie", u"en", u"uk"},
        {u"#EXTINF:-1 tvg-id=t channel-id=c tvg-type=series type=movie tvg-language=de language=en "
         u"tvg-country=at country=uk,N",
         nullptr, nullptr, u"t", u"series", u"de", u"at"},
        {u"#EXTINF:-1 group-title=\"\",N", u" Pending ", u"Pending", nullptr, nullptr, nullptr, nullptr},
        // A later attribute of the same key replaces the earlier one, unless it is empty.
        {u"#EXTINF:-1 tvg-id=a tvg-id=b tvg-id=\"\",N", nullptr, nullptr, u"b", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        const auto metadata = metadataOf(c.line, c.pendingGroup);
        EXPECT_EQ(metadata.group, opt(c.group));
        EXPECT_EQ(metadata.tvgId, opt(c.tvgId));
        EXPECT_EQ(metadata.type, opt(c.type));
        EXPECT_EQ(metadata.language, opt(c.language));
        EXPECT_EQ(metadata.country, opt(c.country));
    }
}

TEST(M3uExtInfMetadata, KeepsOnlyWebLogos) {
    struct Case {
        const char16_t *line;
        const char16_t *logo;
    };
    const Case cases[] = {
        {u"#EXTINF:-1 tvg-logo=\" https://h/x.png \",N", u"https://h/x.png"},
        {u"#EXTINF:-1 tvg-logo=\"//cdn/x.png\",N", nullptr},
        {u"#EXTINF:-1 tvg-logo=\"ftp://h/x.png\",N", nullptr},
        {u"#EXTINF:-1 tvg-logo=\"http:///x.png\",N", nullptr},
        {u"#EXTINF:-1 logo=\"HTTP://h/x.png\",N", u"HTTP://h/x.png"},
        // tvg-logo wins over logo even when it is unusable.
        {u"#EXTINF:-1 tvg-logo=\"ftp://h/x.png\" logo=\"http://h/y.png\",N", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        EXPECT_EQ(metadataOf(c.line).logoUrl, opt(c.logo));
    }
}

TEST(M3uExtInfMetadata, NamesAnAddressWithoutExtInfAfterItsLastSegment) {
    struct Case {
        const char16_t *address;
        const char16_t *name;
    };
    // The last path segment is percent-decoded and keeps its extension. A path that ends in a
    // slash, or no path, offers no segment, so the name becomes "Stream " plus the placeholder 3,
    // unlike the "Channel " used for a nameless #EXTINF line.
    const Case cases[] = {
        {u"http://h/live/My%20Show.ts", u"My Show.ts"},
        {u"http://h/live/", u"Stream 3"},
        {u"http://h", u"Stream 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.address).toStdString());
        // The absent line stands for an address with no #EXTINF before it. The pending group still
        // applies, trimmed.
        const auto metadata = M3uParser::_parseExtInfMetadata(std::nullopt, u" Grp ", 3, c.address);
        EXPECT_EQ(metadata.name, QString::fromUtf16(c.name));
        EXPECT_EQ(metadata.group, QStringLiteral("Grp"));
        EXPECT_FALSE(metadata.tvgId.has_value());
    }
}

TEST(M3uStreamUrl, AcceptsPlayableAddressesAndResolvesRelativeOnes) {
    struct Case {
        const char16_t *line;
        const char16_t *baseUrl;
        const char16_t *url; // nullptr: rejected
    };
    const Case cases[] = {
        {u"live/1.ts", u"http://h/lists/a.m3u", u"http://h/lists/live/1.ts"},
        {u"../x/index.m3u8?t=1", u"http://h/lists/a.m3u", u"http://h/x/index.m3u8?t=1"},
        {u"//cdn/live/1.ts", u"https://h/a.m3u", u"https://cdn/live/1.ts"},
        {u"stream.mp4", u"http://h/lists/a.m3u", nullptr},
        {u"live/1.ts", nullptr, nullptr},
        {u"live/1.ts", u"not a base/", nullptr},
        {u"rtmp://h/app/stream", nullptr, u"rtmp://h/app/stream"},
        {u"RTSP://h:554/s", nullptr, u"RTSP://h:554/s"},
        {u"udp://@239.0.0.1:1234", nullptr, u"udp://@239.0.0.1:1234"},
        {u"rtp://h:5004", nullptr, u"rtp://h:5004"},
        {u"file:///tmp/a.ts", nullptr, nullptr},
        {u"mms://h/s", nullptr, nullptr},
        {u"http:///no-host.ts", nullptr, nullptr},
        {u"http://h:99999/x.ts", nullptr, nullptr},
        {u"  http://h/x.ts  |", nullptr, u"http://h/x.ts"},
        {u"|User-Agent=x", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        const auto parsed = M3uParser::_extractUrlAndPipeHeaders(c.line, {}, optView(c.baseUrl));
        EXPECT_EQ(parsed ? std::optional<QString>(parsed->url) : std::nullopt, opt(c.url));
    }
}

// Bytes lost in decoding (U+FFFD) cost a full address nothing in its query or fragment, which the server may
// ignore or never sees; in its scheme, user, host or path, or anywhere in a relative address, they do.
TEST(M3uStreamUrl, KeepsAddressesThatLostBytesOnlyInTheirQueryOrFragment) {
    struct Case {
        const char16_t *line;
        bool kept;
    };
    const Case cases[] = {
        {u"http://h/live/1.ts?token=a\ufffdb", true},
        {u"http://h/live/1.ts#\ufffd", true},
        {u"rtsp://h:554/s?x=1#f\ufffd", true},
        {u"http://h?\ufffd/live/1.ts", true}, // the query starts right after the host
        {u"http://h/a.ts#x?\ufffd", true},
        {u"http://h/li\ufffdve/1.ts?token=1", false},
        {u"http://h/live/1.ts\ufffd?token=1", false},
        {u"http://h\ufffd.test/1.ts#f", false},
        {u"http://u\ufffd@h/1.ts?x", false},
        {u"ht\ufffdtp://h/1.ts?x", false},
        {u"live/1.ts?token=\ufffd", false},
        {u"//cdn/live/1.ts#\ufffd", false},
        {u"?\ufffd/live/1.ts", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        // The base is supplied for each row so that the relative ones are refused for their lost
        // bytes and not for want of a base; "live/1.ts" without U+FFFD resolves against this very
        // base in the test above.
        const auto parsed = M3uParser::_extractUrlAndPipeHeaders(c.line, {}, u"http://h/lists/a.m3u");
        // Kept means unchanged: U+FFFD stays in the returned address and is neither removed nor
        // encoded.
        EXPECT_EQ(parsed ? std::optional<QString>(parsed->url) : std::nullopt,
                  c.kept ? std::optional<QString>(QString::fromUtf16(c.line)) : std::nullopt);
    }
}

TEST(M3uStreamUrl, ReadsPipeHeadersOnTopOfPendingOnes) {
    struct Case {
        const char16_t *line;
        HttpHeaders expected;
    };
    const Case cases[] = {
        {u"http://h/a.ts|User-Agent=My%20Player&Referer=http%3A%2F%2Fa",
         {{u"User-Agent"_s, u"My Player"_s}, {u"Referer"_s, u"http://a"_s}}},
        {u"http://h/a.ts|=x&k=&noequals&X-Plus=a+b", {{u"User-Agent"_s, u"Pending"_s}, {u"X-Plus"_s, u"a+b"_s}}},
        // Names are kept as written; the pending User-Agent keeps its first position.
        {u"http://h/a.ts|user-agent=lower&User-Agent=Upper",
         {{u"User-Agent"_s, u"Upper"_s}, {u"user-agent"_s, u"lower"_s}}},
        // A value that does not decode is kept as written instead of failing the playlist.
        {u"http://h/a.ts|Authorization=Bearer%ZZ&Cookie=caf\u00e9&Referer=%C3%28",
         {{u"User-Agent"_s, u"Pending"_s},
          {u"Authorization"_s, u"Bearer%ZZ"_s},
          {u"Cookie"_s, u"caf\u00e9"_s},
          {u"Referer"_s, u"%C3%28"_s}}},
    };
    const HttpHeaders pending{{u"User-Agent"_s, u"Pending"_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        const auto parsed = M3uParser::_extractUrlAndPipeHeaders(c.line, pending, std::nullopt);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->url, QStringLiteral("http://h/a.ts"));
        EXPECT_EQ(parsed->headers, c.expected);
    }
    // Pipe headers go into the result alone. Even after rows that replaced User-Agent with "My
    // Player" and "Upper", the pending set has to hold its first value.
    EXPECT_EQ(pending, (HttpHeaders{{u"User-Agent"_s, u"Pending"_s}}));
}

TEST(M3uHeaderLine, FindsTheFirstWebGuideAddress) {
    struct Case {
        const char16_t *line;
        const char16_t *url;
    };
    // Each attribute value may list several addresses separated by commas. They are trimmed, and
    // the first one with a web scheme wins; if an attribute offers none, the next is tried, as in
    // the third row, where the ftp address gives way to url-tvg. "//x/e.xml" has no scheme and
    // does not count.
    const Case cases[] = {
        {u"#EXTM3U url-tvg=\"http://a/1.xml,http://b/2.xml\"", u"http://a/1.xml"},
        {u"#EXTM3U x-tvg-url=\"ftp://a/e.xml, https://b/e.xml \"", u"https://b/e.xml"},
        {u"#EXTM3U TVG-URL=\"ftp://a/e.xml\" url-tvg=\"http://c/g.xml.gz\"", u"http://c/g.xml.gz"},
        {u"#EXTM3U refresh=3600", nullptr},
        {u"#EXTM3U url-tvg=\" , //x/e.xml\"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
        EXPECT_EQ(M3uParser::_extractXmltvUrlFromHeaderLine(c.line), opt(c.url));
    }
}

// Signs are ranked. An episode code in the name beats type, group and path. A "/series/" or
// "/movie/" segment beats the file extension, and "/movie/" also beats "/live/", but "/live/"
// beats an extension: "/live/movie/1.mp4" is a movie, "/live/a.mp4" is live. A tvg-id likewise
// turns "a.MP4" from a movie into a live channel. An entry with no usable sign and no group falls
// back to unclassified, even with type=live.
TEST(M3uClassification, SortsEntriesIntoSections) {
    struct Case {
        const char16_t *line;
        const char16_t *address;
        EntryKind kind;
        // The group after classification: the entry's own if it has one, otherwise the default of
        // its section, such as "Movies (VOD)".
        const char16_t *group;
    };
    // Signs in the address are read from its path, not its query, so "?p=/movie/" and "?x=.ts"
    // change nothing. The path is not decoded first: "%2F" is no slash, and "a%2Fvod%2F1.ts" holds
    // no "vod" segment. In "rtmp:series/x/1.ts" the path starts without a slash, so "series" is
    // not enclosed by two.
    const Case cases[] = {
        {u"#EXTINF:-1 group-title=\"Vodka Bar Music\",Song", u"http://h/1.ts", EntryKind::movie, u"Vodka Bar Music"},
        {u"#EXTINF:-1 group-title=\"Live Movies\",Film", u"http://h/1.ts", EntryKind::liveTv, u"Live Movies"},
        {u"#EXTINF:-1 group-title=\"Movie Channels\",Film", u"http://h/1.ts", EntryKind::liveTv, u"Movie Channels"},
        {u"#EXTINF:-1 group-title=\"\u0623\u0641\u0644\u0627\u0645 \u0639\u0631\u0628\u064a\u0629\",F",
         u"http://h/1.ts", EntryKind::movie, u"\u0623\u0641\u0644\u0627\u0645 \u0639\u0631\u0628\u064a\u0629"},
        {u"#EXTINF:-1 tvg-id=\"x\" group-title=\"G\",A", u"http://h/a.MP4", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/a.MP4", EntryKind::movie, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/live/a.mp4", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1,A", u"http://h/a.mkv?x=.ts", EntryKind::movie, u"Movies (VOD)"},
        {u"#EXTINF:-1 type=\"VOD\",A", u"http://h/1.ts", EntryKind::movie, u"Movies (VOD)"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/Movies/1.ts", EntryKind::movie, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/vod/1.ts", EntryKind::movie, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/x/1.ts?p=/movie/", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/series/1.mp4", EntryKind::series, u"G"},
        {u"#EXTINF:-1 tvg-type=\"TV_Shows\",A", u"http://h/1.ts", EntryKind::series, u"Series"},
        {u"#EXTINF:-1 group-title=\"S\u00e9ries FR\",A", u"http://h/1.ts", EntryKind::series, u"S\u00e9ries FR"},
        {u"#EXTINF:-1 group-title=\"TV-Show Classics\",A", u"http://h/1.ts", EntryKind::series, u"TV-Show Classics"},
        // The episode code wins over every movie sign.
        {u"#EXTINF:-1 type=movie group-title=\"Movies\",Show S01E02", u"http://h/movie/1.mp4", EntryKind::series,
         u"Movies"},
        {u"#EXTINF:-1 type=live,A", u"http://h/live/1.ts", EntryKind::unclassifiedFallback, u"Unclassified (Fallback)"},
        // Path signs are whole segments between two slashes, found anywhere in the path.
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/a/b/SERIES/c/1.ts", EntryKind::series, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/series", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/myseries/1.ts", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h//vod//1.ts", EntryKind::movie, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/movies.old/1.ts", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/live/movie/1.mp4", EntryKind::movie, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/a%2Fvod%2F1.ts", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"http://h/x/LIVE/a.mkv", EntryKind::liveTv, u"G"},
        {u"#EXTINF:-1 group-title=\"G\",A", u"rtmp:series/x/1.ts", EntryKind::liveTv, u"G"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.line).toStdString() + " " + QString::fromUtf16(c.address).toStdString());
        const auto classification = M3uParser::_classifyEntry(metadataOf(c.line, nullptr, 1, c.address), c.address);
        EXPECT_EQ(classification.kind, c.kind);
        EXPECT_EQ(classification.group, QString::fromUtf16(c.group));
    }
}

TEST(M3uClassification, ReadsSeriesTitlesAndEpisodeCodes) {
    struct Case {
        const char16_t *name;
        const char16_t *group;
        const char16_t *seriesTitle;
        std::optional<int64_t> season;
        std::optional<int64_t> episode;
        const char16_t *episodeTitle;
    };
    // The episode code splits the name: what stands before it is the series title, what follows is
    // the episode title, both without the separators "-", ":" or "|". If nothing follows, the
    // whole name becomes the episode title, as with "Show - S01E002", whose number is read as 2.
    // If nothing precedes it, the group supplies the series title, or "Series" without a group. A
    // name without a code leaves season and episode absent rather than 0.
    const Case cases[] = {
        {u"Show S01E02 - Pilot", nullptr, u"Show", 1, 2, u"Pilot"},
        {u"Show Season 1 Episode 2: Pilot", nullptr, u"Show", 1, 2, u"Pilot"},
        {u"Show 1x02 | Pilot", nullptr, u"Show", 1, 2, u"Pilot"},
        {u"S01E02", u"Dramas", u"Dramas", 1, 2, u"S01E02"},
        {u"S01E02", nullptr, u"Series", 1, 2, u"S01E02"},
        {u"Show - S01E002", nullptr, u"Show", 1, 2, u"Show - S01E002"},
        {u"Show A", u"Series", u"Show A", std::nullopt, std::nullopt, u"Show A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        // Fields not named here keep their defaults, so name, group and address are the only signs
        // the classifier gets.
        M3uParser::ExtInfMetadata metadata{.name = QString::fromUtf16(c.name), .group = opt(c.group)};
        // On its own, the mkv extension would make the entry a movie. Each row still has to come
        // out as a series, so the episode code or the group must outrank it, and the extension is
        // reported all the same.
        const auto classification = M3uParser::_classifyEntry(metadata, u"http://h/e/1.mkv");
        EXPECT_EQ(classification.kind, EntryKind::series);
        EXPECT_EQ(classification.seriesTitle, opt(c.seriesTitle));
        EXPECT_EQ(classification.seasonNumber, c.season);
        EXPECT_EQ(classification.episodeNumber, c.episode);
        EXPECT_EQ(classification.episodeTitle, opt(c.episodeTitle));
        EXPECT_EQ(classification.containerExtension, QStringLiteral("mkv"));
    }
}

TEST(M3uClassification, ExtractsShortAlphanumericExtensions) {
    struct Case {
        const char16_t *path;
        const char16_t *extension;
    };
    // An extension is what follows the last dot of the last segment, returned without the dot, and
    // has at most five letters or digits: "abcde" passes, "abcdef" does not. In "/a.b/c" the dot
    // belongs to a directory, and the hyphen in "m-4" rules that one out.
    const Case cases[] = {
        {u"/a/b.mp4", u"mp4"},   {u"/x.m3u8", u"m3u8"}, {u"/x.abcde", u"abcde"},
        {u"/x.abcdef", nullptr}, {u"/a.b/c", nullptr},  {u"/a.", nullptr},
        {u"/plain", nullptr},    {u"/x.m-4", nullptr},  {u"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.path).toStdString());
        EXPECT_EQ(M3uParser::_extractExtension(c.path), opt(c.extension));
    }
}
