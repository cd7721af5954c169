/*
 * Checks the parser on short literal texts whose expected result can be worked out by hand. The
 * tests usually go through parse(), which fixes the label, source type and title; failureOf()
 * turns a thrown failure into a value, so rejected and accepted texts fit in one table, and
 * channelNames() reduces a document to its live names. Together they settle which texts are
 * refused, which lines are skipped and counted, how long a group, name or header stays pending,
 * and how numbers and ids are derived. The last two tests take the asynchronous path, where the
 * label is redacted and failures have to reach the caller.
 */
#include "infrastructure/playlist/m3u_parser.h"

#include "core/security/url_sanitizer.h"
#include "infrastructure/playlist/stable_content_hash.h"
#include "support/run_task.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <tuple>

using nimbral::ChannelPtr;
using nimbral::HttpHeaders;
using nimbral::M3uParseException;
using nimbral::M3uParser;
using nimbral::PlaylistDocumentPtr;
using nimbral::PlaylistSourceType;
using namespace Qt::Literals::StringLiterals;

namespace {

// Written out here instead of being taken from the parser, so a change to the parser's wording
// fails the tests that compare whole warnings.
const QString kHlsWarning = u"Input contains HLS media manifest tags (#EXT-X-*). If this is a single live stream "
                            u"URL, you can also open it via Direct Stream."_s;
// Expected after the HLS warning and before the note on unclassified entries. Its absence also
// serves as the sign that a header line was recognised.
const QString kNoHeaderWarning = u"Playlist did not start with an #EXTM3U header; parsed using permissive M3U "
                                 u"fallback."_s;

// Without a base address a relative line such as live/1.ts counts as malformed, so a test about
// resolving has to pass one.
PlaylistDocumentPtr parse(QStringView text, std::optional<QString> baseUrl = std::nullopt, bool markSynthetic = false) {
    return M3uParser().parseSync(text, u"label"_s, PlaylistSourceType::remoteUrl, u"Title"_s, baseUrl, markSynthetic);
}

// Gives the kind of failure, or nullopt when the text parses. An exception of another type is not
// caught, so it fails the test instead of passing for a parse result.
std::optional<M3uParseException::Kind> failureOf(QStringView text) {
    try {
        parse(text);
    } catch (const M3uParseException &failure) {
        return failure.kind();
    }
    return std::nullopt;
}

// Lists live channels alone, in document order. An entry that was classified as a movie or an
// episode does not show up here.
QStringList channelNames(const PlaylistDocumentPtr &document) {
    QStringList names;
    for (const ChannelPtr &channel : document->channels())
        names.append(channel->name());
    return names;
}

// Repeats whole units of text, so the length grows by the unit's UTF-16 length: 300 emoji of two
// units each give 600.
QString repeated(QStringView unit, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

} // namespace

// The kinds follow the stages of reading: nothing but blanks, then a web page or JSON judged from
// the start of the text, then lines that yield no stream. In the cloudflare and bracket cases a
// playlist tag near the start overrules that judgement. Carriage returns alone end no line, so
// that whole text is one header line without an address.
TEST(M3uParser, RejectsTextsThatAreNoPlaylist) {
    using Kind = M3uParseException::Kind;
    struct Case {
        const char *label;
        QString text;
        std::optional<Kind> failure;
    };
    // The window cases place its end. 295 emoji are 590 units, and the ten letters of cloudflare
    // then end exactly at 600 and are still found; after 300 emoji, or 600 times x, the word
    // starts at 600 and is missed. The window is thus at least 600 units and less than 610.
    const Case cases[] = {
        {"empty", u""_s, Kind::emptyPlaylist},
        {"blanks", u" \t\r\n\n "_s, Kind::emptyPlaylist},
        {"mark and blanks", u"\uFEFF \r\n\t"_s, Kind::emptyPlaylist},
        {"mark only", u"\uFEFF"_s, Kind::emptyPlaylist},
        // Only one mark is skipped; the second one is content.
        {"two marks", u"\uFEFF\uFEFF"_s, Kind::noPlayableStreams},
        {"no-break space is not blank", u"\u00A0"_s, Kind::noPlayableStreams},
        {"doctype in any case", u"\n  <!DocType HTML><html></html>"_s, Kind::htmlPage},
        {"html tag", u"<HTML><body>x</body>"_s, Kind::htmlPage},
        {"head tag", u"<head>"_s, Kind::htmlPage},
        {"body tag", u"<body>"_s, Kind::htmlPage},
        {"xml", u"<?xml version=\"1.0\"?><tv></tv>"_s, Kind::htmlPage},
        {"404 title anywhere in the window", u"<p>x</p><TITLE>404 Not Found</TITLE>"_s, Kind::htmlPage},
        {"403 title", u"oops <title>403 Forbidden"_s, Kind::htmlPage},
        {"challenge page", u"<div>Checking your browser - Cloudflare Ray ID</div>"_s, Kind::htmlPage},
        // A playlist may name its CDN: either playlist tag in the window keeps the text.
        {"cloudflare with a header", u"#EXTM3U x-cdn=cloudflare\nhttp://h/a.ts"_s, std::nullopt},
        {"cloudflare with an entry", u"#EXTINF:-1,Cloudflare News\nhttp://h/a.ts"_s, std::nullopt},
        {"cloudflare beyond the window", repeated(u"x", 600) + u"cloudflare"_s, Kind::noPlayableStreams},
        // The window counts UTF-16 units: 300 emoji fill it.
        {"window in code units", repeated(u"\U0001F600", 300) + u"cloudflare"_s, Kind::noPlayableStreams},
        {"window in code units, inside", repeated(u"\U0001F600", 295) + u"cloudflare"_s, Kind::htmlPage},
        {"json object", u"{\"user_info\":{\"auth\":0}}"_s, Kind::jsonData},
        {"json array", u"  [1, 2]"_s, Kind::jsonData},
        {"json-like start with a playlist tag", u"[\n#EXTINF:-1,A\nhttp://h/a.ts"_s, std::nullopt},
        {"carriage returns only make one line", u"#EXTM3U\r#EXTINF:-1,A\rhttp://h/a.ts\r"_s, Kind::noPlayableStreams},
        {"only bad lines", u"#EXTM3U\n#EXTINF:-1,A\nnot an address\n"_s, Kind::noPlayableStreams},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(failureOf(c.text), c.failure);
    }
}

// Builds each failure straight from its kind, without parsing, which shows that title and message
// depend on the kind alone.
TEST(M3uParser, FailureTextsAreTheFixedOnes) {
    using Kind = M3uParseException::Kind;
    // The texts are plain UTF-16 pointers; QString::fromUtf16 without a length reads up to the
    // terminating zero.
    struct Case {
        Kind kind;
        const char16_t *title;
        const char16_t *message;
    };
    const Case cases[] = {
        {Kind::emptyPlaylist, u"Empty M3U Playlist", u"The playlist file or server response is empty (0 lines)."},
        {Kind::htmlPage, u"HTML Webpage Returned Instead of M3U",
         u"The server returned an HTML/XML webpage (such as an error page, login portal, or firewall challenge) "
         u"instead of an M3U playlist. Verify the URL and credentials."},
        {Kind::jsonData, u"JSON Data Returned Instead of M3U",
         u"The URL returned JSON data instead of an M3U playlist. If this is an Xtream Codes API endpoint, use \"Add "
         u"Xtream Codes\" or request the /get.php?type=m3u_plus URL."},
        {Kind::noPlayableStreams, u"No Playable Streams Found",
         u"The response was downloaded, but it contained 0 playable HTTP/RTSP/RTMP stream URLs. Verify that the "
         u"URL points to a valid M3U playlist."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.title).toStdString());
        const M3uParseException failure(c.kind);
        EXPECT_EQ(failure.title(), QString::fromUtf16(c.title));
        EXPECT_EQ(failure.message(), QString::fromUtf16(c.message));
    }
}

// Compares the same text under both line endings. Ids are hashed from the name and address among
// others, so a carriage return left on either would change the id as well as the field itself.
TEST(M3uParser, CrLfLinesParseLikeLfLines) {
    const QString lf = u"#EXTM3U\n#EXTINF:-1 tvg-id=\"a\" group-title=\"G\",A\nhttp://h/a.ts|User-Agent=x\n\n"
                       u"#EXTINF:-1 group-title=\"G\",B\nhttp://h/b.ts"_s;
    QString crlf = lf;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    const auto a = parse(lf);
    const auto b = parse(crlf);
    // Both sizes have to hold before the loop indexes into the lists; ASSERT leaves the test here
    // if one does not.
    ASSERT_EQ(a->channels().size(), 2u);
    ASSERT_EQ(b->channels().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(a->channels()[i]->id(), b->channels()[i]->id());
        EXPECT_EQ(a->channels()[i]->name(), b->channels()[i]->name());
        EXPECT_EQ(a->channels()[i]->streamUrl(), b->channels()[i]->streamUrl());
        EXPECT_EQ(a->channels()[i]->httpHeaders(), b->channels()[i]->httpHeaders());
    }
    // The empty line between the entries turns into a lone carriage return. An empty list of
    // warnings shows that it is not counted as malformed.
    EXPECT_EQ(b->warnings(), QStringList());
}

// Warnings are compared as whole lists, so their order counts and an extra one fails. Cases about
// something else carry a header and a group-title, which keeps the permissive warning and the
// unclassified note out of the result.
TEST(M3uParser, CountsSkippedLinesAndDuplicatesInWarnings) {
    struct Case {
        const char *label;
        QString text;
        QStringList names;
        QStringList warnings;
    };
    const QString head = u"#EXTM3U\n"_s;
    // A second #EXTINF replaces one still waiting for its address, and the replaced one counts as
    // skipped. In the relative case, live/1.ts has no base to resolve against and uses up the name
    // A, and mms is not an accepted scheme: two lines skipped, with B left. The entries without
    // #EXTINF take the last part of their address as name, such as a.m3u8.
    const Case cases[] = {
        {"double EXTINF: the first has no address",
         head + u"#EXTINF:-1 group-title=\"G\",First\n#EXTINF:-1 group-title=\"G\",Second\nhttp://h/a.ts\n"_s,
         {u"Second"_s},
         {u"Skipped 1 malformed or incomplete playlist line(s)."_s}},
        {"EXTINF left at the end",
         head + u"#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts\n#EXTINF:-1,Dangling"_s,
         {u"A"_s},
         {u"Skipped 1 malformed or incomplete playlist line(s)."_s}},
        {"same address and name twice",
         head + u"#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts\n#EXTINF:-1 group-title=\"H\",A\nhttp://h/a.ts\n"_s,
         {u"A"_s},
         {u"Removed 1 duplicate playlist entry(s)."_s}},
        {"same address under two names",
         head + u"#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts\n#EXTINF:-1 group-title=\"G\",B\nhttp://h/a.ts\n"_s,
         {u"A"_s, u"B"_s},
         {}},
        {"relative line without a base, and an unknown scheme",
         head + u"#EXTINF:-1 group-title=\"G\",A\nlive/1.ts\nmms://h/x\n#EXTINF:-1 group-title=\"G\",B\nhttp://h/b\n"_s,
         {u"B"_s},
         {u"Skipped 2 malformed or incomplete playlist line(s)."_s}},
        {"comments, unknown tags and a colon-less EXTINF count nowhere",
         head + u"# comment\n#EXTINF\n#EXT-X-VERSION:3\n#PLAYLIST:x\n#EXTINF:-1 group-title=\"G\",A\nhttp://h/a\n"_s,
         {u"A"_s},
         {}},
        {"no header: permissive warning first",
         u"#EXTINF:-1,A\nhttp://h/a.ts\n"_s,
         {u"A"_s},
         {kNoHeaderWarning,
          u"1 entry(s) lacked explicit Live/Movie/Series metadata and were placed in \"Unclassified (Fallback)\"."_s}},
        {"no header after the HLS warning",
         u"#EXT-X-STREAM-INF:BANDWIDTH=1\nhttp://h/a.m3u8\n#EXT-X-TARGETDURATION:4\nhttp://h/b.m3u8\n"_s,
         {u"a.m3u8"_s, u"b.m3u8"_s},
         {kHlsWarning, kNoHeaderWarning,
          u"2 entry(s) lacked explicit Live/Movie/Series metadata and were placed in \"Unclassified (Fallback)\"."_s}},
        // A header line anywhere counts, and the directive head is upper-cased without a locale ("ı" -> "I").
        {"non-ASCII text after the tag",
         u"#EXTM3U\n#EXTINF:-1 group-title=\"G\",Caf\u00e9\nhttp://h/a\n"_s,
         {u"Caf\u00e9"_s},
         {}},
        {"late header and dotless i", u"#ext\u0131nf:-1 group-title=\"G\",A\nhttp://h/a\n#extm3u\n"_s, {u"A"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto document = parse(c.text);
        EXPECT_EQ(channelNames(document), c.names);
        EXPECT_EQ(document->warnings(), c.warnings);
    }
}

TEST(M3uParser, ReportsMalformedAndDuplicateCounts) {
    const auto document = parse(u"#EXTM3U\n#EXTINF:-1,A\n#EXTINF:-1 group-title=\"G\",A\nhttp://h/a\n"
                                u"#EXTINF:-1 group-title=\"G\",A\nhttp://h/a\nbad line\n#EXTINF:-1,B\nhttp://h/b\n"_s);
    EXPECT_EQ(document->malformedLineCount(), 2);
    EXPECT_EQ(document->duplicateRemovedCount(), 1);
    EXPECT_EQ(document->unclassifiedLiveCount(), 1);
    // The order is fixed whatever the order of the lines: malformed, then duplicates, then
    // unclassified.
    EXPECT_EQ(document->warnings(),
              (QStringList{u"Skipped 2 malformed or incomplete playlist line(s)."_s,
                           u"Removed 1 duplicate playlist entry(s)."_s,
                           u"1 entry(s) lacked explicit Live/Movie/Series metadata and were placed in "
                           u"\"Unclassified (Fallback)\"."_s}));
}

// Bytes that are no text hold control characters on nearly every line; no address line holding one may become
// an entry. A directive is read without its control characters, so a stray one in a name costs the entry
// neither its name nor its group. Tab and a name's replacement characters are text.
TEST(M3uParser, AddressLinesHoldingControlCharactersAreMalformedAndDirectivesDropThem) {
    // The fields that start with last describe the final channel, the one at the address in next.
    // A recognised header is judged by the permissive warning being absent, not by a flag of the
    // document.
    struct Case {
        const char *label;
        QString text;
        std::optional<QString> baseUrl;
        QStringList names;
        QString lastGroup;
        HttpHeaders lastHeaders;
        int64_t malformed;
        bool headerSeen;
        std::optional<QString> guide;
    };
    const QString head = u"#EXTM3U\n"_s;
    // Closes the text of each case. If the lines before it left a usable directive, this entry
    // carries its name and group; if they were used up or spoiled, it falls back to the file name
    // b.ts and the unclassified group.
    const QString next = u"http://h/b.ts\n"_s;
    const QString unclassified = u"Unclassified (Fallback)"_s;
    // The place of the control character decides. In front of the tag it makes the line something
    // other than a directive, so the line counts as malformed and its name is lost. Inside the
    // tag, as in #EXT\x1BINF, it is dropped and the directive works. In an address it spoils the
    // entry, which takes the waiting name and group with it.
    const Case cases[] = {
        {"address with a NUL",
         head + u"#EXTINF:-1 group-title=\"G\",A\nhttp://h/a"_s + QChar(0) + u".ts\n"_s + next,
         std::nullopt,
         {u"b.ts"_s},
         unclassified,
         {},
         1,
         true,
         std::nullopt},
        {"relative address with a control character",
         head + u"live/\x01x.ts\n"_s + next,
         u"http://lists.test/sub/list.m3u"_s,
         {u"b.ts"_s},
         unclassified,
         {},
         1,
         true,
         std::nullopt},
        // The cut between pieces of a large playlist may fall after it, as after any address line.
        {"directive led by a control character",
         head + u"\x01#EXTINF:-1 group-title=\"G\",A\n"_s + next,
         std::nullopt,
         {u"b.ts"_s},
         unclassified,
         {},
         1,
         true,
         std::nullopt},
        {"escape in an entry name",
         head + u"#EXTINF:-1 tvg-id=\"one.uk\" group-title=\"News\",BBC\x1B One\n"_s + next,
         std::nullopt,
         {u"BBC One"_s},
         u"News"_s,
         {},
         0,
         true,
         std::nullopt},
        {"entry line",
         head + u"#EXTINF:-1 group-title=\"G\x01\",Bad\x02\n"_s + next,
         std::nullopt,
         {u"Bad"_s},
         u"G"_s,
         {},
         0,
         true,
         std::nullopt},
        {"group line",
         head + u"#EXTGRP:Bad\x03\n#EXTINF:-1,B\n"_s + next,
         std::nullopt,
         {u"B"_s},
         u"Bad"_s,
         {},
         0,
         true,
         std::nullopt},
        {"option line",
         head + u"#EXTVLCOPT:http-user-agent=Agent\x07\n#EXTINF:-1 group-title=\"G\",B\n"_s + next,
         std::nullopt,
         {u"B"_s},
         u"G"_s,
         {{u"User-Agent"_s, u"Agent"_s}},
         0,
         true,
         std::nullopt},
        {"header line",
         u"#EXTM3U url-tvg=\"http://g.test/e.xml\"\x1B\n#EXTINF:-1 group-title=\"G\",B\n"_s + next,
         std::nullopt,
         {u"B"_s},
         u"G"_s,
         {},
         0,
         true,
         u"http://g.test/e.xml"_s},
        // Dropped, they leave the line it would have been without them.
        {"control characters inside a tag",
         head + u"#EXT\x1BINF:-1 group-title=\"G\",B\n"_s + next,
         std::nullopt,
         {u"B"_s},
         u"G"_s,
         {},
         0,
         true,
         std::nullopt},
        {"tab and replacement characters are text",
         head + u"#EXTVLCOPT:http-user-agent=A\tB\n#EXTINF:-1 group-title=\"G\",Caf\uFFFD\tTV\n"_s + next,
         std::nullopt,
         {u"Caf\uFFFD\tTV"_s},
         u"G"_s,
         {{u"User-Agent"_s, u"A\tB"_s}},
         0,
         true,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto document = parse(c.text, c.baseUrl);
        EXPECT_EQ(channelNames(document), c.names);
        // The checks below use back(), which is undefined on an empty list, so the test has to
        // stop here.
        ASSERT_FALSE(document->channels().empty());
        EXPECT_EQ(document->channels().back()->group(), c.lastGroup);
        EXPECT_EQ(document->channels().back()->httpHeaders(), c.lastHeaders);
        EXPECT_EQ(document->malformedLineCount(), c.malformed);
        EXPECT_EQ(document->warnings().contains(kNoHeaderWarning), !c.headerSeen);
        EXPECT_EQ(document->detectedXmltvUrl(), c.guide);
    }
}

// Each text leaves a group, a user agent and a name waiting, and the lines in between use them up
// in a different way. The address after them has to start from nothing, so it is named after its
// file, is unclassified and has no headers.
TEST(M3uParser, PendingStateLastsForOneAddressLine) {
    struct Case {
        const char *label;
        QString between; // lines after the first entry's group, EXTINF and options
        QString secondGroup;
        QString secondName;
    };
    // In the duplicate case the waiting state goes to Named at a.ts, which is accepted because its
    // name differs from A. Then A at a.ts repeats the first entry and is removed, and its name and
    // group must not pass on to b.ts.
    const Case cases[] = {
        {"after a good line", u"http://h/a.ts\n"_s, u"Unclassified (Fallback)"_s, u"b.ts"_s},
        {"after a bad line", u"not an address\n"_s, u"Unclassified (Fallback)"_s, u"b.ts"_s},
        {"after a duplicate", u"http://h/a.ts\n#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts\n"_s,
         u"Unclassified (Fallback)"_s, u"b.ts"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString text = u"#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts\n#EXTGRP:Pending\n"
                             u"#EXTVLCOPT:http-user-agent=Agent\n#EXTINF:-1,Named\n"_s +
                             c.between + u"http://h/b.ts\n"_s;
        const auto document = parse(text);
        const ChannelPtr &last = document->channels().back();
        EXPECT_EQ(last->group(), c.secondGroup);
        EXPECT_EQ(last->name(), c.secondName);
        EXPECT_TRUE(last->httpHeaders().empty());
    }
}

TEST(M3uParser, AppliesGroupAndOptionLinesToTheNextEntry) {
    const auto document = parse(u"#EXTM3U\n#EXTGRP:  \n#EXTGRP: Sports \n#EXTGRP:\n"
                                u"#EXTVLCOPT:http-user-agent=Old\n#EXTVLCOPT: HTTP-User-Agent = VLC \n"
                                u"#EXTVLCOPT:http-referrer=http://r/\n#EXTVLCOPT:http-referer=\n#EXTVLCOPT:=x\n"
                                u"#EXTVLCOPT:network-caching=1000\n#EXTINF:-1,A\nhttp://h/a.ts|Referer=http://p/\n"_s);
    ASSERT_EQ(document->channels().size(), 1u);
    const ChannelPtr &channel = document->channels().front();
    EXPECT_EQ(channel->group(), u"Sports"_s);
    EXPECT_EQ(channel->httpHeaders(), (HttpHeaders{{u"User-Agent"_s, u"VLC"_s}, {u"Referer"_s, u"http://p/"_s}}));
}

// A percent sign without two hex digits after it cannot be decoded, so the value 50% is kept as
// written. The fault costs neither the header after the & nor the entry, and the line does not
// count as malformed.
TEST(M3uParser, KeepsAnEntryWhoseHeaderValueDoesNotDecode) {
    const auto document = parse(u"#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts|X-Token=50%&User-Agent=ok\n"
                                u"#EXTINF:-1 group-title=\"G\",B\nhttp://h/b.ts\n"_s);
    ASSERT_EQ(channelNames(document), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(document->channels()[0]->httpHeaders(),
              (HttpHeaders{{u"X-Token"_s, u"50%"_s}, {u"User-Agent"_s, u"ok"_s}}));
    EXPECT_EQ(document->malformedLineCount(), 0);
}

TEST(M3uParser, ResolvesHlsSegmentsAgainstThePlaylistAddress) {
    const auto document = parse(u"#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:9.9,\nseg-1.ts\n"
                                u"#EXTINF:9.9,\nseg-2.ts\n#EXT-X-ENDLIST\n"_s,
                                u"http://h/live/index.m3u8?token=1"_s);
    ASSERT_EQ(document->channels().size(), 2u);
    EXPECT_EQ(document->channels()[0]->streamUrl(), u"http://h/live/seg-1.ts"_s);
    EXPECT_EQ(document->channels()[1]->streamUrl(), u"http://h/live/seg-2.ts"_s);
    EXPECT_EQ(channelNames(document), (QStringList{u"Channel 1"_s, u"Channel 2"_s}));
    ASSERT_FALSE(document->warnings().isEmpty());
    // Looks at the first warning alone, since these entries have no group and a note about that
    // may follow.
    EXPECT_EQ(document->warnings().front(), kHlsWarning);
}

TEST(M3uParser, NumbersEachSectionByAcceptedEntries) {
    const auto document = parse(u"#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://h/1.ts\n"
                                u"#EXTINF:-1 group-title=\"Films\",Movie\nhttp://h/m.mp4\n"
                                u"#EXTINF:-1 group-title=\"News\",One\nhttp://h/1.ts\n"
                                u"#EXTINF:-1 group-title=\"News\"\nhttp://h/2.ts\n"
                                u"#EXTINF:-1 group-title=\"Films\",Second Movie\nhttp://h/m2.mp4\n"
                                u"#EXTINF:-1 group-title=\"Kids\",Three\nhttp://h/3.ts\n"_s);
    ASSERT_EQ(document->channels().size(), 3u);
    // The unnamed entry counts channels and movies accepted before it: One and Movie.
    EXPECT_EQ(channelNames(document), (QStringList{u"One"_s, u"Channel 3"_s, u"Three"_s}));
    // The repeated One takes no number, and movies are counted apart. Three is the sixth entry of
    // the text but the third channel.
    EXPECT_EQ(document->channels()[2]->number(), 3);
    ASSERT_EQ(document->movies().size(), 2u);
    // Counted among movies alone: Second Movie follows one movie, however many channels lie
    // between them.
    EXPECT_EQ(document->movies()[1]->number(), 2);
    EXPECT_EQ(document->movies()[1]->containerExtension(), u"mp4"_s);
}

TEST(M3uParser, BuildsSectionsCategoriesAndIndexes) {
    // Calls the parser itself instead of parse(), because the label, source type, title and
    // synthetic mark are among the things checked here.
    const auto document = M3uParser().parseSync(
        u"#EXTM3U x-tvg-url=\"http://g/guide.xml\"\n#EXTM3U url-tvg=\"http://other/ignored.xml\"\n"
        u"#EXTINF:-1 tvg-id=\"n1\" tvg-name=\"News One\" tvg-logo=\"http://l/n1.png\" tvg-language=\"en\" "
        u"tvg-country=\"uk\" group-title=\"News\",News One\nhttp://h/n1.ts\n"
        u"#EXTINF:-1 group-title=\"Sports\",Match\nhttp://h/s1.ts\n"
        u"#EXTINF:-1 group-title=\"News\",News Two\nhttp://h/n2.ts\n"
        u"#EXTINF:-1 group-title=\"Films\",Film\nhttp://h/f.mkv\n"
        u"#EXTINF:-1 tvg-logo=\"http://l/show.png\" group-title=\"Drama\",Show S01E02 - Second\nhttp://h/e2.mp4\n"
        u"#EXTINF:-1 group-title=\"DRAMA\",SHOW S01E01 - First\nhttp://h/e1.mp4\n"
        u"#EXTINF:-1 group-title=\"Comedy\",Laughs 1x01\nhttp://h/l1.mp4\n"_s,
        u"safe label"_s, PlaylistSourceType::syntheticBenchmark, u"My Title"_s, std::nullopt, true);

    EXPECT_EQ(document->title(), u"My Title"_s);
    EXPECT_EQ(document->sourceType(), PlaylistSourceType::syntheticBenchmark);
    EXPECT_EQ(document->sanitizedSourceLabel(), u"safe label"_s);
    // The first header line that names a guide wins; the address in the second one is ignored,
    // although it uses the other spelling of the attribute.
    EXPECT_EQ(document->detectedXmltvUrl(), u"http://g/guide.xml"_s);
    EXPECT_GE(document->parseDurationMs(), 0);
    // The load time is kept as local time, so code that compares or stores it as UTC has to
    // convert it first.
    EXPECT_FALSE(document->loadedAt().isUtc());

    const auto &channels = document->channels();
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0]->tvgId(), u"n1"_s);
    EXPECT_EQ(channels[0]->tvgName(), u"News One"_s);
    EXPECT_EQ(channels[0]->logoUrl(), u"http://l/n1.png"_s);
    EXPECT_EQ(channels[0]->language(), u"en"_s);
    EXPECT_EQ(channels[0]->country(), u"uk"_s);
    EXPECT_TRUE(channels[0]->isSynthetic());

    // Flattens the categories into tuples, so one comparison covers id, name, count, virtual mark
    // and order.
    const auto rowsOf = [](const nimbral::PlaylistCategoryList &categories) {
        std::vector<std::tuple<QString, QString, int64_t, bool>> rows;
        for (const auto &category : categories)
            rows.emplace_back(category->id(), category->name(), category->itemCount(), category->isVirtual());
        return rows;
    };
    using Row = std::tuple<QString, QString, int64_t, bool>;
    // The virtual rows lead, and the real groups follow in the order in which they first appear.
    // News holds the first and third channel and comes before Sports. Favorites is there with a
    // count of zero, as a parse knows of no favorites.
    EXPECT_EQ(rowsOf(document->channelCategories()), (std::vector<Row>{{u"__all__"_s, u"All Live TV"_s, 3, true},
                                                                       {u"__favorites__"_s, u"Favorites"_s, 0, true},
                                                                       {u"News"_s, u"News"_s, 2, false},
                                                                       {u"Sports"_s, u"Sports"_s, 1, false}}));
    // Movies and series have an "all" row but none for favorites, so their first real category is
    // at index 1, not 2.
    EXPECT_EQ(rowsOf(document->movieCategories()),
              (std::vector<Row>{{u"__all__"_s, u"All Movies"_s, 1, true}, {u"Films"_s, u"Films"_s, 1, false}}));
    // Counts series, not episodes: Show has two episodes but adds one to Drama. The group DRAMA of
    // its second episode opens no category of its own.
    EXPECT_EQ(rowsOf(document->seriesCategories()), (std::vector<Row>{{u"__all__"_s, u"All Series"_s, 2, true},
                                                                      {u"Drama"_s, u"Drama"_s, 1, false},
                                                                      {u"Comedy"_s, u"Comedy"_s, 1, false}}));
    // Covers the real live categories, News and Sports. The virtual rows are left out, and so are
    // Films, Drama and Comedy.
    EXPECT_EQ(document->totalCategories(), 2);
    // An unknown category gives a null pointer, so this check has to come before the next line
    // follows it.
    ASSERT_NE(document->channelsByCategory().find(u"News"_s), nullptr);
    EXPECT_EQ((*document->channelsByCategory().find(u"News"_s))->at(1)->name(), u"News Two"_s);
    EXPECT_EQ(document->channelsById().size(), 3u);

    // Letter case does not split a series; its name, category and first poster come from the first episode.
    const auto &series = document->series();
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0]->name(), u"Show"_s);
    EXPECT_EQ(series[0]->category(), u"Drama"_s);
    EXPECT_EQ(series[0]->posterUrl(), u"http://l/show.png"_s);
    EXPECT_EQ(series[0]->number(), 1);
    EXPECT_EQ(series[1]->number(), 2);
    // Episodes stay in the order of the text and are not sorted by number: S01E02 comes first
    // there, so index 1 is S01E01, titled First.
    ASSERT_EQ(series[0]->m3uEpisodes().size(), 2u);
    const auto &episode = series[0]->m3uEpisodes()[1];
    EXPECT_EQ(episode.title(), u"First"_s);
    EXPECT_EQ(episode.seasonNumber(), 1);
    EXPECT_EQ(episode.episodeNumber(), 1);
    EXPECT_EQ(episode.streamUrl(), u"http://h/e1.mp4"_s);
    EXPECT_EQ(episode.containerExtension(), u"mp4"_s);
    EXPECT_TRUE(series[0]->id().startsWith(u"m3u_series_"_s));
    // The prefix m3u_series_ is 11 characters long, so mid(11) leaves the bare hash. Both ids
    // share that hash and differ in prefix alone.
    EXPECT_EQ(series[0]->seriesId(), u"m3u_"_s + series[0]->id().mid(11));
}

// A playlist with a movie and no channel still has both virtual live rows, at zero, so index 1 is
// valid even here. The total stays 0 because it counts neither virtual rows nor the category
// Films.
TEST(M3uParser, KeepsFavoritesWithoutChannels) {
    const auto document = parse(u"#EXTM3U\n#EXTINF:-1 group-title=\"Films\",Film\nhttp://h/f.mkv\n"_s);
    ASSERT_EQ(document->channelCategories().size(), 2u);
    EXPECT_EQ(document->channelCategories()[0]->itemCount(), 0);
    EXPECT_EQ(document->channelCategories()[1]->id(), u"__favorites__"_s);
    EXPECT_EQ(document->totalCategories(), 0);
}

TEST(M3uParser, GivesStableContentIds) {
    // Two channels share a name and a group, so their ids have to differ through the tvg-id and
    // the address.
    const QString text = u"#EXTM3U\n#EXTINF:-1 tvg-id=\"tv\" group-title=\"G\",News\nhttp://h/1.ts\n"
                         u"#EXTINF:-1 group-title=\"G\",News\nhttp://h/2.ts\n"
                         u"#EXTINF:-1 group-title=\"Films\",Film\nhttp://h/f.mkv\n"
                         u"#EXTINF:-1 group-title=\"Drama\",Show S01E02\nhttp://h/e.mp4\n"_s;
    const auto first = parse(text);
    ASSERT_EQ(first->channels().size(), 2u);
    // FNV-1a of "tv|News|http://h/1.ts", worked out independently of this code.
    EXPECT_EQ(first->channels()[0]->id(), u"ch_045546b0fd7013c9"_s);
    // The missing tvg-id stays in the hashed text as an empty field, hence the leading bar.
    // Reordering these fields or changing the separator would give each channel a new id.
    EXPECT_EQ(first->channels()[1]->id(), u"ch_"_s + nimbral::StableContentHash::hexOf(u"|News|http://h/2.ts"));
    EXPECT_EQ(first->movies()[0]->id(), u"m3u_vod_"_s + nimbral::StableContentHash::hexOf(u"Film|http://h/f.mkv"));
    // Season and episode go in as plain numbers, so S01E02 becomes 1|2, behind the name of the
    // series and not the full title of the entry.
    EXPECT_EQ(first->series()[0]->m3uEpisodes()[0].id(),
              u"m3u_ep_"_s + nimbral::StableContentHash::hexOf(u"Show|1|2|http://h/e.mp4"));
    // Hashes the category and name in lower case and no address. Two spellings of a series
    // therefore share one id, and further episodes leave it unchanged.
    EXPECT_EQ(first->series()[0]->id(), u"m3u_series_"_s + nimbral::StableContentHash::hexOf(u"drama::show"));

    // Parses again with a new parser object: ids have to come from the text alone, not from a
    // counter or other state that lives on between parses.
    const auto again = parse(text);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(again->channels()[i]->id(), first->channels()[i]->id());

    // Changes the tvg-id and nothing else, so a different id shows that this field takes part in
    // the hash.
    QString otherTvgId = text;
    otherTvgId.replace(u"tvg-id=\"tv\""_s, u"tvg-id=\"tv2\""_s);
    EXPECT_NE(parse(otherTvgId)->channels()[0]->id(), first->channels()[0]->id());
}

TEST(M3uParserAsync, ParsesOnAWorkerWithARedactedLabel) {
    // The password appears both before the host and in the query, so hiding one of the two places
    // is not enough to pass.
    const QString label = u"http://user:secret@h/get.php?username=user&password=secret"_s;
    const auto document =
        nimbral::testing::runTask(M3uParser().parseAsync(u"#EXTM3U\n#EXTINF:-1 group-title=\"G\",A\nhttp://h/a.ts\n"_s,
                                                         label, PlaylistSourceType::remoteUrl, u"T"_s, std::nullopt),
                                  nimbral::testing::kPatientWait);
    // Comparing with the sanitizer's own result shows that the parser applies it. The search for
    // the word below does not rely on the sanitizer being right.
    EXPECT_EQ(document->sanitizedSourceLabel(), nimbral::UrlSanitizer::sanitize(label));
    EXPECT_FALSE(document->sanitizedSourceLabel().contains(u"secret"_s));
    EXPECT_EQ(channelNames(document), QStringList{u"A"_s});
    // The call passes no synthetic mark, so the channel must come out unmarked.
    EXPECT_FALSE(document->channels()[0]->isSynthetic());
}

// A failure raised while parsing has to arrive where the task is awaited, with its type and kind
// intact. The table has one text for each of the four kinds.
TEST(M3uParserAsync, RaisesTheSameFailuresInTheCaller) {
    using Kind = M3uParseException::Kind;
    const std::pair<QString, Kind> cases[] = {
        {u"  "_s, Kind::emptyPlaylist},
        {u"<html>"_s, Kind::htmlPage},
        {u"{}"_s, Kind::jsonData},
        {u"#EXTM3U\n"_s, Kind::noPlayableStreams},
    };
    for (const auto &[text, kind] : cases) {
        SCOPED_TRACE(text.toStdString());
        try {
            nimbral::testing::runTask(
                M3uParser().parseAsync(text, u"l"_s, PlaylistSourceType::localFile, u"T"_s, std::nullopt),
                nimbral::testing::kPatientWait);
            // Reached when parsing ends without an exception. Without this line a text that
            // wrongly parses would pass the test unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const M3uParseException &failure) {
            EXPECT_EQ(failure.kind(), kind);
        }
    }
}
