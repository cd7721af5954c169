/*
 * Checks how guide bytes become channels and programmes, how texts inside elements are cleaned,
 * and how a channel is matched to a guide id. Tests of whole guides go through parseFeed or
 * parseBothWays, which parse the input as bytes and as decoded text, require equal outcomes and
 * hand back the one from the bytes. The expectations that follow therefore hold for both entry
 * points. Other tests call the parser's static helpers or matchChannel directly with small inputs.
 * The tests share constants but no changing state, so they can run in any order.
 */
#include "infrastructure/epg/xmltv_parser.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "support/qstring_print.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = XmltvParseException::Kind;

// The filter test places stops at and just after this window start, so moving the date changes
// which programmes it should expect.
const Instant kFetchedAt = Instant::fromUtcFields(2025, 3, 1, 12); // window starts 2025-03-01 00:00 UTC

// Everything a feed holds, as text, so two feeds compare in one step.
QByteArray describe(const XmltvParsedFeed &feed) {
    json::Json out = json::Json::object();
    json::Json channels = json::Json::array();
    // Channels and programmes are written as arrays of id and value, so the order in which the
    // maps yield them counts in the comparison.
    for (const auto &[id, descriptor] : *feed.channels)
        channels.push_back({json::fromText(id), descriptor.toJson()});
    out["channels"] = std::move(channels);
    json::Json programmes = json::Json::array();
    for (const auto &[id, list] : *feed.programsByChannelId) {
        json::Json entries = json::Json::array();
        for (const EpgProgram &program : *list)
            entries.push_back(program.toJson());
        programmes.push_back({json::fromText(id), std::move(entries)});
    }
    out["programmes"] = std::move(programmes);
    out["fetchedAtUtc"] = json::fromText(feed.fetchedAtUtc.toIso());
    out["programCount"] = feed.programCount;
    return json::dump(out);
}

// outcomeOf fills exactly one of the two: the feed when the parse returns, the kind when it
// throws.
struct Outcome {
    std::optional<XmltvParsedFeed> feed;
    std::optional<Kind> failure;
};

// Catches XmltvParseException alone; another exception type leaves the helper and makes GoogleTest
// report the test as failed.
Outcome outcomeOf(const std::function<XmltvParsedFeed()> &parse) {
    try {
        return {parse(), std::nullopt};
    } catch (const XmltvParseException &e) {
        return {std::nullopt, e.kind()};
    }
}

// Parses the bytes both ways, as the loader does and as decoded text, and requires the same outcome.
Outcome parseBothWays(const QByteArray &utf8, const Instant &fetchedAt = kFetchedAt) {
    const Outcome fromBytes = outcomeOf([&] { return XmltvParser::parseUtf8Sync(utf8, fetchedAt); });
    const QString text = text::decodeUtf8Lenient(utf8);
    const Outcome fromText = outcomeOf([&] { return XmltvParser::parseSync(text, fetchedAt); });
    // These checks record a mismatch and go on, so the feeds are compared after both are known to
    // exist; reading an empty optional is undefined.
    EXPECT_EQ(fromBytes.failure, fromText.failure);
    EXPECT_EQ(fromBytes.feed.has_value(), fromText.feed.has_value());
    if (fromBytes.feed && fromText.feed) {
        EXPECT_EQ(describe(*fromBytes.feed), describe(*fromText.feed));
    }
    return fromBytes;
}

// Records a failure instead of stopping when no feed comes back, then returns a default feed so
// the caller still has a value. The failure kind can be read there because an Outcome without a
// feed carries one.
XmltvParsedFeed parseFeed(const QByteArray &utf8, const Instant &fetchedAt = kFetchedAt) {
    Outcome outcome = parseBothWays(utf8, fetchedAt);
    if (!outcome.feed) ADD_FAILURE() << "no feed: failure " << static_cast<int>(*outcome.failure);
    return outcome.feed ? std::move(*outcome.feed) : XmltvParsedFeed{};
}

// The returned reference points to a list the feed holds, so keep the feed alive while using it. A
// channel without programmes gets the static empty list, which stays valid after the call. The two
// stars go through the map's pointer and then the list pointer.
const EpgProgramList &programmesOf(const XmltvParsedFeed &feed, const QString &channel) {
    static const EpgProgramList none;
    const EpgProgramListPtr *list = feed.programsByChannelId->find(channel);
    return list ? **list : none;
}

// Ids come out in the map's own order, so comparing them with a list checks the order as well as
// the content.
QStringList channelIds(const XmltvParsedFeed &feed) {
    QStringList ids;
    for (const auto &[id, descriptor] : *feed.channels)
        ids.append(id);
    return ids;
}

// Nothing is escaped here: the caller passes attribute values and content as finished XML text. A
// stamp may carry an offset or surrounding blanks.
QByteArray programmeElement(const QByteArray &channel, const QByteArray &start, const QByteArray &stop,
                            const QByteArray &content) {
    return "<programme start=\"" + start + "\" stop=\"" + stop + "\" channel=\"" + channel + "\">" + content +
           "</programme>\n";
}

TEST(XmltvParserTest, FormatTestOnTheHead) {
    // One character outside the BMP takes four bytes in UTF-8 and two units in UTF-16; the rows on
    // the head's length rest on that difference.
    const QByteArray emoji = text::toUtf8(u"\U0001F4FA");
    struct Case {
        const char *what;
        QByteArray bytes;
        // Empty when the parse is expected to succeed.
        std::optional<Kind> failure;
    };
    // With 595 emoji, 7 units of declaration plus 1,190 plus the 3 of "<tv" make exactly 1,200, so
    // the guide is recognised; with 600, "<tv" comes after 1,207 units and is missed. HTML takes
    // precedence: a head holding both an html tag and "<tv>" counts as a web page. Text that is
    // blank after the byte-order mark counts as empty, but a cut-off character is not blank.
    const Case cases[] = {
        {"nothing", "", Kind::emptyFeed},
        {"a byte-order mark and blank lines", "\xEF\xBB\xBF\r\n\n \t\x01", Kind::emptyFeed},
        {"blanks and a character cut off at the end", " \n\xE2\x82", Kind::unrecognizedFormat},
        {"a byte-order mark before the declaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<tv></tv>", std::nullopt},
        {"only one byte-order mark is skipped", "\xEF\xBB\xBF\xEF\xBB\xBF<tv></tv>", std::nullopt},
        {"a web page", "\n<!DOCTYPE html><html><body>Login</body></html>", Kind::htmlPage},
        {"a bare html element", "  <HTML lang=\"en\"><tv>", Kind::htmlPage},
        {"a body in any case", "<?xml version=\"1.0\"?><tv><BoDy>", Kind::htmlPage},
        {"a body past the head", "<tv>" + QByteArray(1200, 'x') + "<body>", std::nullopt},
        {"another format", "{\"tv\": true}", Kind::unrecognizedFormat},
        {"a guide element past the head", "<?xml version=\"1.0\"?>" + QByteArray(1200, ' ') + "<tv>",
         Kind::unrecognizedFormat},
        // 1,200 units, not characters: 600 characters outside the BMP fill the whole head.
        {"the head counts UTF-16 units", "<?xml?>" + emoji.repeated(600) + "<tv>", Kind::unrecognizedFormat},
        {"\"<tv\" as the head's last three units", "<?xml?>" + emoji.repeated(595) + "<tv>", std::nullopt},
        {"any channel or programme element counts", "<channel id=\"a\"/>", std::nullopt},
        {"\"<tv\" is a plain substring test", "<tvguide/>", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = parseBothWays(c.bytes);
        EXPECT_EQ(outcome.failure, c.failure);
    }
    // The kind alone selects the title and message, so they are checked without a parse.
    const XmltvParseException empty(Kind::emptyFeed);
    EXPECT_EQ(empty.title(), u"Empty XMLTV Feed"_s);
    EXPECT_EQ(empty.message(), u"The XMLTV feed is empty."_s);
    const XmltvParseException html(Kind::htmlPage);
    EXPECT_EQ(html.title(), u"HTML Returned Instead of XMLTV"_s);
    EXPECT_EQ(html.message(), u"The server returned an HTML webpage instead of an XMLTV guide feed."_s);
    const XmltvParseException unknown(Kind::unrecognizedFormat);
    EXPECT_EQ(unknown.title(), u"Unrecognized XMLTV Format"_s);
    EXPECT_EQ(unknown.message(),
              u"The response does not contain valid XMLTV <tv>, <channel>, or <programme> elements."_s);
}

TEST(XmltvParserTest, ChannelsAreMergedByIdInOrderOfFirstAppearance) {
    // The ids " a &amp; b " and "a &amp; b" both decode and trim to "a & b", so they name one
    // channel. Elements whose names merely begin with "channel" are passed over, and so are an
    // empty id and an element without its closing tag.
    const XmltvParsedFeed feed = parseFeed(R"(<?xml version="1.0"?>
<tv>
  <channels><channel-group id="g"/></channels>
  <channel id="b"/>
  <channel id=" a &amp; b ">
    <display-name lang="en"> A and B </display-name>
    <display-name/>
    <display-name>  </display-name>
    <display-name><![CDATA[ A &amp; B ]]></display-name>
    <icon src=" http://logo/ab.png?x=1&amp;y=2 " /><icon src="http://later.png"/>
  </channel>
  <channel id="b"><display-name>Bee</display-name></channel>
  <channel id="a &amp; b">
    <display-name>A and B</display-name><display-name>AB</display-name>
    <icon src=""/>
  </channel>
  <channel id=""><display-name>nameless</display-name></channel>
  <channel id="c"></channel>
  <channel id="d"><display-name>never closed</display-name>
</tv>)");
    EXPECT_EQ(channelIds(feed), (QStringList{u"b"_s, u"a & b"_s, u"c"_s}));
    // Names are cleaned before they are compared: the first element gives "A and B" and "A & B",
    // its empty and blank names are skipped, and the second element's "A and B" is already
    // present, so just "AB" is added.
    const XmltvChannelDescriptor &ab = *feed.channels->find(u"a & b"_s);
    // The second element adds its new names after the first's, and keeps the first's icon when it has none.
    EXPECT_EQ(ab.displayNames(), (QStringList{u"A and B"_s, u"A & B"_s, u"AB"_s}));
    // This is the src of the element's first icon, trimmed and decoded; the later icon in the same
    // channel is ignored.
    EXPECT_EQ(ab.iconUrl(), u"http://logo/ab.png?x=1&y=2"_s);
    // A bare descriptor's names stay first when the full element follows.
    EXPECT_EQ(feed.channels->find(u"b"_s)->displayNames(), (QStringList{u"b"_s, u"Bee"_s}));
    // Without a usable name the id serves as the display name.
    EXPECT_EQ(feed.channels->find(u"c"_s)->displayNames(), QStringList{u"c"_s});
    EXPECT_FALSE(feed.channels->find(u"c"_s)->iconUrl().has_value());
    EXPECT_EQ(feed.programCount, 0);
    EXPECT_EQ(feed.fetchedAtUtc, kFetchedAt);
}

// A later element replaces the icon when its own first icon tag has a src; otherwise the earlier
// icon stays.
TEST(XmltvParserTest, TheIconOfTheSecondElementWins) {
    const XmltvParsedFeed feed = parseFeed(R"(<tv>
<channel id="a"><icon src="http://one"/></channel>
<channel id="a"><iconic/><icon src="http://two"/></channel>
</tv>)");
    // "<icon" is found without a boundary test, so "<iconic/>" is the first icon and has no src.
    EXPECT_EQ(feed.channels->find(u"a"_s)->iconUrl(), u"http://one"_s);
    // Here the second element's first icon tag does have a src, in single quotes, so it takes
    // over.
    const XmltvParsedFeed second = parseFeed(R"(<tv>
<channel id="a"><icon src="http://one"/></channel>
<channel id="a"><icon src='http://two'/></channel>
</tv>)");
    EXPECT_EQ(second.channels->find(u"a"_s)->iconUrl(), u"http://two"_s);
}

TEST(XmltvParserTest, ProgrammesAreFilteredByTimesWindowAndTitle) {
    struct Case {
        const char *what;
        QByteArray element;
        bool kept;
    };
    // A programme is kept when its channel is not blank, both times can be read, stop lies after
    // start and after the window start, and some title has text. One that began the day before and
    // ends at 00:00:01 on 1 March stays; one ending at 00:00:00 goes. The end attribute stands in
    // for stop when stop is absent, but an empty stop still hides it.
    const Case cases[] = {
        {"stop equal to the window start",
         R"(<programme start="20250228230000 +0000" stop="20250301000000 +0000" channel="a"><title>x</title></programme>)",
         false},
        {"stop one second later",
         R"(<programme start="20250228230000 +0000" stop="20250301000001 +0000" channel="a"><title>x</title></programme>)",
         true},
        {"start equal to stop",
         R"(<programme start="20250301100000 +0000" stop="20250301100000 +0000" channel="a"><title>x</title></programme>)",
         false},
        {"end instead of stop",
         R"(<programme start="20250301100000" end="20250301110000" channel="a"><title>x</title></programme>)", true},
        {"an empty stop hides end",
         R"(<programme start="20250301100000" stop="" end="20250301110000" channel="a"><title>x</title></programme>)",
         false},
        {"no channel", R"(<programme start="20250301100000" stop="20250301110000"><title>x</title></programme>)",
         false},
        {"a blank channel",
         R"(<programme start="20250301100000" stop="20250301110000" channel=" "><title>x</title></programme>)", false},
        {"an unreadable start",
         R"(<programme start="soon" stop="20250301110000" channel="a"><title>x</title></programme>)", false},
        {"month 13",
         R"(<programme start="20251301100000" stop="20251301110000" channel="a"><title>x</title></programme>)", false},
        {"no title",
         R"(<programme start="20250301100000" stop="20250301110000" channel="a"><desc>d</desc></programme>)", false},
        {"an empty title",
         R"(<programme start="20250301100000" stop="20250301110000" channel="a"><title> </title><title/></programme>)",
         false},
        {"the second title counts",
         R"(<programme start="20250301100000" stop="20250301110000" channel="a"><title></title><title>y</title></programme>)",
         true},
        {"self-closing", R"(<programme start="20250301100000" stop="20250301110000" channel="a"/>)", false},
        {"an element of another name",
         R"(<programmes start="20250301100000" stop="20250301110000" channel="a"><title>x</title></programmes>)",
         false},
        {"attribute names in any case",
         R"(<programme START="20250301100000" Stop="20250301110000" CHANNEL="a"><title>x</title></programme>)", true},
        {"a later attribute replaces an earlier one",
         R"(<programme channel="" start="20250301100000" stop="20250301110000" channel="a"><title>x</title></programme>)",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const XmltvParsedFeed feed = parseFeed("<tv>" + c.element + "</tv>");
        // A kept programme also creates its channel, as these guides hold no channel element; a
        // dropped one leaves the channel list empty.
        EXPECT_EQ(feed.programCount, c.kept ? 1 : 0);
        EXPECT_EQ(channelIds(feed), c.kept ? QStringList{u"a"_s} : QStringList{});
    }
}

TEST(XmltvParserTest, AProgrammeCarriesItsTextsTimesAndNumber) {
    const XmltvParsedFeed feed = parseFeed(
        "<tv><channel id=\"a\"><display-name>A</display-name></channel>\n" +
        programmeElement("b", "20250301100000 +0000", "20250301110000 +0000", "<title>dropped later? no</title>") +
        programmeElement("a", "20250301090000 +0000", "20250301093000 +0000", "<desc>no title</desc>") +
        programmeElement("a", " 20250301183000 +0100 ", "20250301190000 +0100",
                         "<title lang=\"en\"><![CDATA[News &amp; Weather]]></title>"
                         "<sub-title>  </sub-title><sub-title>Late</sub-title>"
                         "<description>not a desc</description><desc>Caf\xC3\xA9 &lt;b&gt; &#x41;&#0;</desc>"
                         "<category>  </category>") +
        "</tv>");
    EXPECT_EQ(channelIds(feed), (QStringList{u"a"_s, u"b"_s}));
    // Channel b has no element of its own; its programme gives it a descriptor named after the id.
    EXPECT_EQ(feed.channels->find(u"b"_s)->displayNames(), QStringList{u"b"_s});
    ASSERT_EQ(programmesOf(feed, u"a"_s).size(), 1u);
    const EpgProgram &news = programmesOf(feed, u"a"_s).front();
    // The programme without a title took no number.
    EXPECT_EQ(programmesOf(feed, u"b"_s).front().id(), u"xmltv_b_1740823200000_1"_s);
    // The id joins the channel, the start in milliseconds and a number counted across channels:
    // 18:30 at +0100 is 17:30 UTC, or 1740850200000, and the programme of channel b already took
    // number 1.
    EXPECT_EQ(news.id(), u"xmltv_a_1740850200000_2"_s);
    EXPECT_EQ(news.channelId(), u"a"_s);
    EXPECT_EQ(news.title(), u"News & Weather"_s);
    // The blank sub-title is skipped in favour of the next one with text.
    EXPECT_EQ(news.subtitle(), u"Late"_s);
    // The description element is not taken for desc. The angle brackets come from decoded
    // entities, while &#0; is not decoded and stays as written.
    EXPECT_EQ(news.description(), u"Café <b> A&#0;"_s);
    EXPECT_FALSE(news.category().has_value());
    // The lang attribute of the title does not become the programme's language.
    EXPECT_FALSE(news.language().has_value());
    EXPECT_EQ(news.startUtc(), Instant::fromUtcFields(2025, 3, 1, 17, 30));
    EXPECT_EQ(news.endUtc(), Instant::fromUtcFields(2025, 3, 1, 18));
    // The raw texts are trimmed but keep the offset as written, unlike the instants above, which
    // are in UTC.
    EXPECT_EQ(news.rawStartText(), u"20250301183000 +0100"_s);
    EXPECT_EQ(news.rawEndText(), u"20250301190000 +0100"_s);
    EXPECT_EQ(news.timestampSourceLabel(), u"XMLTV start / stop attribute"_s);
    EXPECT_EQ(feed.programCount, 2);
}

TEST(XmltvParserTest, ListsAreSortedDeduplicatedAndCapped) {
    QByteArray guide = "<tv>\n";
    // 300 half-hour programmes, written newest first, plus a repeat of one start and title.
    for (int i = 299; i >= 0; --i) {
        // Minutes beyond 59 must carry into hours and days: i = 299 gives 8,970 minutes, which is
        // 6 days, 5 hours and 30 minutes after the start of 1 March.
        const Instant start = Instant::fromUtcFields(2025, 3, 1, 0, 30 * i);
        // Turns the ISO form into a guide stamp: without dashes and colons the first 15 characters
        // are, for i = 1, 20250301T003000, and dropping the T leaves 14 digits. The cut counts the
        // T, so it must come before the T is removed. No offset is written, and the expectations
        // below need such a stamp read as UTC.
        const QByteArray stamp = start.toIso().remove(u'-').remove(u':').left(15).remove(u'T').toLatin1();
        const QByteArray stop = (start + 30min).toIso().remove(u'-').remove(u':').left(15).remove(u'T').toLatin1();
        guide += programmeElement("a", stamp, stop, "<title>Show " + QByteArray::number(i % 7) + "</title>");
        // Same start and title as the programme just written, since 3 % 7 is 3, so one of the two
        // must go. The extra programme for i = 4 shares its start but not its title, so it stays.
        if (i == 3) guide += programmeElement("a", stamp, stop, "<title>Show 3</title>");
        if (i == 4) guide += programmeElement("a", stamp, stop, "<title>Other</title>");
    }
    guide += "</tv>";
    const XmltvParsedFeed feed = parseFeed(guide);
    const EpgProgramList &list = programmesOf(feed, u"a"_s);
    // 300 programmes and two extras, less one repeat, leave 301, and the cap keeps the earliest
    // 250. programCount counts what is left after the cap.
    ASSERT_EQ(list.size(), XmltvParser::kMaxProgramsPerChannel);
    EXPECT_EQ(feed.programCount, 250);
    EXPECT_EQ(list.front().startUtc(), Instant::fromUtcFields(2025, 3, 1));
    // Equal starts keep their document order; the repeat of "Show 3" is gone, "Other" stays.
    EXPECT_EQ(list[3].title(), u"Show 3"_s);
    EXPECT_EQ(list[4].title(), u"Show 4"_s);
    EXPECT_EQ(list[5].title(), u"Other"_s);
    EXPECT_EQ(list[5].startUtc(), list[4].startUtc());
    // "Other" at index 5 shifts the later entries by one, so index 249 holds the programme of i =
    // 248.
    EXPECT_EQ(list.back().startUtc(), Instant::fromUtcFields(2025, 3, 1, 0, 30 * 248));
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1].startUtc(), list[i].startUtc());
}

TEST(XmltvParserTest, EntitiesAreDecodedInOrder) {
    struct Case {
        const char16_t *text;
        const char16_t *decoded;
    };
    // The order shows in &amp;lt;: &amp; is decoded first, and the &lt; it produces is decoded in
    // turn. A hexadecimal reference needs a lower-case x, and a numeric one needs digits, a
    // semicolon and a value from 1 to 10FFFF hexadecimal. What fails this stays as written,
    // numbers too long for an integer included. In the row of broken references just the complete
    // &#65; changes, to A.
    const Case cases[] = {
        {u"no entities", u"no entities"},
        {u"&amp;lt;", u"<"},
        {u"&lt;&gt;&quot;&apos;&#39;&#039;", u"<>\"'''"},
        {u"a&nbsp;b", u"a b"},
        {u"&#x41;&#65;&#0065;", u"AAA"},
        {u"&#X41;", u"&#X41;"},
        {u"&#0;", u"&#0;"},
        {u"&#x110000;", u"&#x110000;"},
        {u"&#x10FFFF;", u"\U0010FFFF"},
        {u"&#128250;", u"\U0001F4FA"},
        {u"&#99999999999999999999999;", u"&#99999999999999999999999;"},
        {u"&#&#65;&#x;&#12", u"&#A&#x;&#12"},
        {u"&unknown; & &amp", u"&unknown; & &amp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(XmltvParser::_decodeXmlEntities(QString::fromUtf16(c.text)), QString::fromUtf16(c.decoded));
    }
    // A reference to a surrogate code stays a single unit.
    EXPECT_EQ(XmltvParser::_decodeXmlEntities(u"&#xD800;"_s), QString(QChar(0xD800)));
}

TEST(XmltvParserTest, ElementTextsAreCleaned) {
    struct Case {
        const char16_t *text;
        const char16_t *cleaned;
    };
    // CDATA markers are removed even when the section is not closed, and the text around it stays.
    // Entities inside it are decoded too. Trimming comes after decoding, so blanks written as
    // &nbsp; go as well, and it covers wide blanks and the byte-order mark. Other tags are left in
    // the text.
    const Case cases[] = {
        {u"  plain  ", u"plain"},
        {u"<![CDATA[News &amp; Weather]]>", u"News & Weather"},
        {u" <![CDATA[  padded  ]]> ", u"padded"},
        {u"before <![CDATA[inside]]> after", u"before inside after"},
        {u"<![CDATA[ open only", u"open only"},
        {u"<b>kept</b> &amp; &#x42;", u"<b>kept</b> & B"},
        {u"\u3000\uFEFFwide\u00A0", u"wide"},
        {u"&nbsp;x&nbsp;", u"x"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(XmltvParser::_cleanXmlElementText(QString::fromUtf16(c.text)), QString::fromUtf16(c.cleaned));
    }
    // A longer tag name does not match and an element without text is passed over, so the third
    // element supplies the value.
    EXPECT_EQ(XmltvParser::_extractFirstChildTagText(u"<titles>no</titles><title/><title>\n Yes </title>", u"title"),
              u"Yes"_s);
    // Without a closing tag, or with the start tag cut off, there is no value rather than a
    // partial one.
    EXPECT_FALSE(XmltvParser::_extractFirstChildTagText(u"<title>never closed", u"title").has_value());
    EXPECT_FALSE(XmltvParser::_extractFirstChildTagText(u"<title", u"title").has_value());
    // A tab ends the tag name as a space would, so "B" counts; the longer name and the blank
    // element add nothing.
    EXPECT_EQ(XmltvParser::_extractAllChildTagTexts(
                  u"<display-name>A</display-name><display-names>x</display-names><display-name> </display-name>"
                  u"<display-name\tlang='en'>B</display-name>"),
              (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(XmltvParser::_extractChildTagAttribute(u"<icon src=\"&amp;x\"/>"), u"&x"_s);
    // The search ends at the first icon: a src on a later one is not used.
    EXPECT_FALSE(XmltvParser::_extractChildTagAttribute(u"<icon width=\"1\"/><icon src=\"later\"/>").has_value());
    EXPECT_FALSE(XmltvParser::_extractChildTagAttribute(u"<icon src=\"x\"").has_value());
    EXPECT_EQ(XmltvParser::_nullIfEmpty(u"  x "_s), u"x"_s);
    // Blank and absent input both give no value, so callers have one case to test.
    EXPECT_FALSE(XmltvParser::_nullIfEmpty(u" \t"_s).has_value());
    EXPECT_FALSE(XmltvParser::_nullIfEmpty(std::nullopt).has_value());
}

// The hand-written attribute scan against the pattern it stands for.
TEST(XmltvParserTest, AttributeScanAgreesWithThePattern) {
    // Group 1 is the name, group 2 a double-quoted value and group 3 a single-quoted one.
    const Regex pattern(u"([a-zA-Z0-9_:-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')");
    // A small alphabet makes names, equals signs and quotes meet often in short texts. It also
    // holds blanks beyond ASCII, where a hand-written white-space test could differ from the
    // pattern's.
    const QString alphabet = u"aZ9_:-= \t\"'x\u00A0\u3000\uFEFF\u0085/<&"_s;
    // The fixed seed gives the same texts on each run, so a mismatch can be repeated.
    std::mt19937 random(7);
    std::vector<QString> texts{u" id=\"a\" lang = 'en' x=y src=\"\" "_s, u"a-b:c_1 =\u00A0\"v\"a='w'"_s,
                               u"id=\"unclosed"_s, u"A=\"1\" a=\"2\""_s};
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // Lengths run from 0 to 15, so the empty text can come up too.
        const int length = static_cast<int>(random() % 16);
        for (int k = 0; k < length; ++k)
            text += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        texts.push_back(text);
    }
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        OrderedMap<QString, QString> expected;
        for (const RegexMatch &m : pattern.matchAll(text))
            expected.insertOrAssign(m.group(1).toLower(), m.hasGroup(2) ? m.group(2) : m.group(3));
        ASSERT_EQ(XmltvParser::_parseXmlAttributes(text), expected);
    }
}

TEST(XmltvParserTest, BytesAndDecodedTextGiveTheSameFeed) {
    // One channel id is written with a numeric reference and the other with the letter itself, so
    // the ids exercise both entity decoding and UTF-8 decoding.
    const QByteArray sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="k&#228;">
<display-name lang="de">Käse TV</display-name><icon src="http://x/k.png"/></channel>
<programme start="20250301100000 +0000" stop="20250301110000 +0000" channel="ká">
<title>Ünïcode &amp; more</title><sub-title>Sub</sub-title><desc><![CDATA[Описание]]></desc>
<category>Новости</category></programme>
<programme start="20250301110000" stop="20250301120000" channel="k&#228;"><title>Two</title></programme>
</tv>)";
    // Broken sequences, stray continuation bytes, encoded white space and byte-order marks, dropped into
    // the sample at random places: every delimiter keeps its position meaning, and the pieces decode alike.
    const std::vector<QByteArray> noise{"\xC3",         "\xE2\x82",     "\xF0\x9F\x93", "\x80",     "\xFF", "\xC2\xA0",
                                        "\xE3\x80\x80", "\xEF\xBB\xBF", "\xED\xA0\x80", "\xC0\xAF", "\n"};
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        QByteArray mutated = sample;
        const int insertions = 1 + static_cast<int>(random() % 6);
        // Positions run up to the size itself, so noise can land after the last byte as well as
        // inside a multi-byte character.
        for (int k = 0; k < insertions; ++k)
            mutated.insert(static_cast<qsizetype>(random() % (mutated.size() + 1)), noise[random() % noise.size()]);
        // Hex shows the exact bytes, which may not form valid UTF-8.
        SCOPED_TRACE(mutated.toHex().toStdString());
        // The outcome is dropped: a damaged guide may parse or fail, as long as both ways agree.
        parseBothWays(mutated);
        // The checks inside parseBothWays do not end the loop, so it is left here after the first
        // failing round.
        if (::testing::Test::HasFailure()) break;
    }
    // The undamaged sample must give real content, since two equally empty feeds would satisfy the
    // rounds above.
    const XmltvParsedFeed feed = parseFeed(sample);
    EXPECT_EQ(channelIds(feed), (QStringList{u"kä"_s, u"ká"_s}));
    EXPECT_EQ(programmesOf(feed, u"ká"_s).front().description(), u"Описание"_s);
}

TEST(XmltvParserTest, MatchingPrefersTheManualMappingThenTheExactThenTheCaseInsensitiveId) {
    XmltvChannelMap channels;
    channels.insertOrAssign(u"Channel-One"_s, XmltvChannelDescriptor(u"Channel-One"_s, {}, std::nullopt));
    channels.insertOrAssign(u"channel-one.hd"_s, XmltvChannelDescriptor(u"channel-one.hd"_s, {}, std::nullopt));
    // The lists stay empty because these cases depend on the keys alone.
    EpgProgramsByChannelId programmes;
    programmes.insertOrAssign(u"Only-Programmes"_s, std::make_shared<const EpgProgramList>());
    programmes.insertOrAssign(u"CHANNEL-ONE"_s, std::make_shared<const EpgProgramList>());
    programmes.insertOrAssign(u"Ärt.Gr"_s, std::make_shared<const EpgProgramList>());
    // "İ" lower-cases to two units, "i" and a combining dot.
    programmes.insertOrAssign(u"İz.Tr"_s, std::make_shared<const EpgProgramList>());
    // Keyed by the channel's own id, with guide ids as values; the blanks around the first value
    // must be trimmed off.
    OrderedMap<QString, QString> manual;
    manual.insertOrAssign(u"mapped"_s, u" Not.In.Feed "_s);
    manual.insertOrAssign(u"blank"_s, u"  "_s);

    struct Case {
        const char *what;
        const char16_t *channelId;
        std::optional<QString> tvgId;
        std::optional<QString> expectedId;
        EpgMatchMethod method;
    };
    // The channel map comes before the programme map: "channel-one" finds "Channel-One" although
    // the programme map has "CHANNEL-ONE". The id comes back in the guide's spelling, not the
    // channel's. A match that ignores case is reported as tvgIdExact too, so the method does not
    // tell the two apart.
    const Case cases[] = {
        {"manual mapping, whether or not the feed knows it", u"mapped", u"Channel-One"_s, u"Not.In.Feed"_s,
         EpgMatchMethod::manualMapping},
        {"a blank mapping is ignored", u"blank", u"Channel-One"_s, u"Channel-One"_s, EpgMatchMethod::tvgIdExact},
        {"the exact id", u"x", u" channel-one.hd "_s, u"channel-one.hd"_s, EpgMatchMethod::tvgIdExact},
        {"an exact key of the programme map", u"x", u"Only-Programmes"_s, u"Only-Programmes"_s,
         EpgMatchMethod::tvgIdExact},
        {"ignoring case, written as in the guide", u"x", u"channel-one"_s, u"Channel-One"_s,
         EpgMatchMethod::tvgIdExact},
        {"ignoring case in the programme map", u"x", u"only-programmes"_s, u"Only-Programmes"_s,
         EpgMatchMethod::tvgIdExact},
        {"ignoring case beyond ASCII", u"x", u"ärt.gr"_s, u"Ärt.Gr"_s, EpgMatchMethod::tvgIdExact},
        {"a key that grows when lower-cased", u"x", u"i\u0307z.tr"_s, u"İz.Tr"_s, EpgMatchMethod::tvgIdExact},
        {"a dotless match of that key is none", u"x", u"iz.tr"_s, std::nullopt, EpgMatchMethod::none},
        {"no tvg id", u"x", std::nullopt, std::nullopt, EpgMatchMethod::none},
        {"a blank tvg id", u"x", u" "_s, std::nullopt, EpgMatchMethod::none},
        {"unknown", u"x", u"Channel-Two"_s, std::nullopt, EpgMatchMethod::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Channel::Fields fields;
        fields.id = QString::fromUtf16(c.channelId);
        fields.name = u"Name"_s;
        fields.tvgId = c.tvgId;
        const XmltvChannelMatchResult result = XmltvParser::matchChannel(channels, Channel(fields), manual, programmes);
        EXPECT_EQ(result.epgChannelId, c.expectedId);
        EXPECT_EQ(result.method, c.method);
    }
    EXPECT_FALSE(XmltvChannelMatchResult::noMatch().epgChannelId.has_value());
    // noMatch hands out one shared object, so two calls give the same address.
    EXPECT_EQ(&XmltvChannelMatchResult::noMatch(), &XmltvChannelMatchResult::noMatch());
}

} // namespace
} // namespace nimbral
