/*
 * Checks how the programme guide of one Xtream channel is parsed and fetched. The parse tests pass
 * JSON text straight to the synchronous parser with a fixed current time, so age limits and
 * generated ids can be computed exactly. The fetch tests run the complete request against a mock
 * player API: the full table is asked first, and the short guide follows if the table fails or is
 * empty. They check the returned programmes together with the recorded requests, the log lines and
 * the failure that gets reported. The settings and the token sit in the fixture, and a test
 * changes them before it calls fetch.
 */
#include <gtest/gtest.h>

#include "core/logging/safe_logger.h"
#include "core/text/display_bound.h"
#include "domain/models/epg_timestamp_parser.h"
#include "infrastructure/xtream/mock_player_api.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "infrastructure/xtream/xtream_short_guide.h"
#include "support/cut_replies.h"
#include "support/isolated_text.h"
#include "support/run_task.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::isolated;
using nimbral::testing::MockPlayerApi;
using nimbral::testing::runTask;
using nimbral::testing::ScriptedResponse;

namespace nimbral {
namespace {

// The fixed present for parser and fetch alike; the offsets passed to entry and millisAfterNow
// count from here. It has to stay above kNowSeconds, which is initialised from it, as namespace
// variables in one file are initialised in order.
const Instant kNow = Instant::fromUtcFields(2025, 3, 1, 12, 0, 0);
const int64_t kNowSeconds = kNow.micros() / 1'000'000;

// One guide entry with epoch times given as seconds relative to kNow; `extra` adds members.
QString entry(int64_t startOffset, int64_t stopOffset, const QString &title, const QString &extra = {}) {
    // The start is written as a quoted string and the stop as a bare number, so both spellings of
    // an epoch time are exercised throughout. Title and extra go in through a single arg call,
    // which keeps a percent sequence inside the title from being replaced by the extra members.
    return u"{\"start_timestamp\":\"%1\",\"stop_timestamp\":%2,\"title\":\"%3\"%4}"_s.arg(kNowSeconds + startOffset)
        .arg(kNowSeconds + stopOffset)
        .arg(title, extra.isEmpty() ? QString() : u","_s + extra);
}

QString listing(const QStringList &entries) {
    return u"{\"epg_listings\":["_s + entries.join(u',') + u"]}"_s;
}

// The default channel id "ch" shows up in generated ids and in channelId wherever an entry names
// no channel of its own.
EpgProgramListPtr parse(const QString &body, const QString &defaultChannelId = u"ch"_s) {
    return XtreamShortGuide::parseXtreamEpgResponseSync(defaultChannelId, body, kNow);
}

QStringList titlesOf(const EpgProgramListPtr &programs) {
    QStringList titles;
    for (const EpgProgram &program : *programs)
        titles << program.title();
    return titles;
}

QStringList idsOf(const EpgProgramListPtr &programs) {
    QStringList ids;
    for (const EpgProgram &program : *programs)
        ids << program.id();
    return ids;
}

// Generated ids carry the start in milliseconds, whereas entry writes seconds, hence the factor
// 1000.
QString millisAfterNow(int64_t seconds) {
    return QString::number((kNowSeconds + seconds) * 1000);
}

TEST(XtreamShortGuideParseTest, FindsEntriesInEveryReplyShape) {
    const QString a = entry(0, 600, u"A"_s);
    const QString b = entry(600, 1200, u"B"_s);
    struct Case {
        QString body;
        QStringList ids;
    };
    // A generated id is the prefix, the channel, the start in milliseconds and an ordinal; the
    // cases below append the ordinal.
    const QString first = u"xtream_epg_ch_"_s + millisAfterNow(0);
    const QString second = u"xtream_epg_ch_"_s + millisAfterNow(600);
    // Ordinals follow the order in the reply while the result is sorted by start. With b written
    // before a, a comes out first but carries _2. Elements that are no objects, such as 7 and "x",
    // take no ordinal. A null epg_listings lets data be read, but an empty list is an answer in
    // itself and data is ignored. A leading byte order mark and surrounding whitespace do no harm.
    const Case cases[] = {
        {listing({b, a}), {first + u"_2"_s, second + u"_1"_s}},
        {u"{\"data\":{\"x\":"_s + b + u",\"y\":"_s + a + u"}}"_s, {first + u"_2"_s, second + u"_1"_s}},
        {u"["_s + a + u",7,\"x\","_s + b + u"]"_s, {first + u"_1"_s, second + u"_2"_s}},
        {u"{\"epg_listings\":null,\"data\":["_s + a + u"]}"_s, {first + u"_1"_s}},
        {u"{\"epg_listings\":[],\"data\":["_s + a + u"]}"_s, {}},
        {u"{\"epg_listings\":\"x\"}"_s, {}},
        {u"{}"_s, {}},
        {u"\"text\""_s, {}},
        {u"\uFEFF "_s + listing({a}) + u"\n"_s, {first + u"_1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(idsOf(parse(c.body)), c.ids);
    }
}

TEST(XtreamShortGuideParseTest, UndecodableReplyFails) {
    // Text that is not JSON must raise an error, unlike valid JSON of an unexpected shape, which
    // the test above expects to give an empty list.
    for (const QString &body : {u"{"_s, u"[1,"_s, u"<html>"_s}) {
        SCOPED_TRACE(body.toStdString());
        try {
            parse(body);
            ADD_FAILURE() << "no failure";
        } catch (const XtreamException &e) {
            EXPECT_EQ(e.title(), u"Invalid EPG Response"_s);
            EXPECT_EQ(e.message(), u"The server returned malformed JSON for the TV Guide."_s);
        }
    }
}

TEST(XtreamShortGuideParseTest, DropsProgrammesThatEndedTwelveHoursAgo) {
    const int64_t twelveHours = 12 * 3600;
    // The end decides, and the limit itself is already too old: an end at -12h + 60s stays, one at
    // exactly -12h goes. A programme that started 36 hours ago but ends in a minute is kept, and
    // it leads the result because sorting is by start.
    const EpgProgramListPtr programs = parse(listing({
        entry(-twelveHours - 3600, -twelveHours + 60, u"ended 11h59m ago"_s),
        entry(-twelveHours - 3600, -twelveHours, u"ended 12h ago"_s),
        entry(-twelveHours - 7200, -twelveHours - 1, u"ended earlier"_s),
        entry(-3 * twelveHours, 60, u"started long ago"_s),
    }));
    EXPECT_EQ(titlesOf(programs), (QStringList{u"started long ago"_s, u"ended 11h59m ago"_s}));
}

TEST(XtreamShortGuideParseTest, CollapsesRepeatsOfStartAndTitle) {
    // The stop time plays no part in the comparison: the second "News" ends at 900 instead of 600
    // and is still a repeat, and the first one's description survives. The last "News" starts at
    // 600, so it is a programme of its own. Entries with equal starts keep the order of the reply.
    const EpgProgramListPtr programs = parse(listing({
        entry(0, 600, u"News"_s, u"\"description\":\"first\""_s),
        entry(0, 900, u"News"_s, u"\"description\":\"repeat\""_s),
        entry(0, 600, u"Weather"_s),
        entry(0, 600, u"News"_s),
        entry(600, 1200, u"News"_s),
    }));
    // Only the last retained programme is compared: the third "News" follows "Weather", so it stays.
    EXPECT_EQ(titlesOf(programs), (QStringList{u"News"_s, u"Weather"_s, u"News"_s, u"News"_s}));
    EXPECT_EQ(programs->front().description(), u"first"_s);
}

TEST(XtreamShortGuideParseTest, KeepsThe250EarliestProgrammes) {
    QStringList entries;
    // Written latest first, so that sorting has to happen before the cut. Cutting the 400 entries
    // in reply order would keep shows 399 down to 150 instead of 0 to 249.
    for (int i = 399; i >= 0; --i)
        entries << entry(i * 60, i * 60 + 60, u"Show "_s + QString::number(i));
    const EpgProgramListPtr programs = parse(listing(entries));
    ASSERT_EQ(programs->size(), 250u);
    EXPECT_EQ(programs->front().title(), u"Show 0"_s);
    EXPECT_EQ(programs->back().title(), u"Show 249"_s);
    EXPECT_TRUE(std::is_sorted(programs->begin(), programs->end(),
                               [](const EpgProgram &x, const EpgProgram &y) { return x.startUtc() < y.startUtc(); }));
}

TEST(XtreamShortGuideParseTest, NamesProgrammesAndTheirChannels) {
    struct Case {
        QString extra;
        QString id;
        QString channelId;
    };
    const QString generated = u"_"_s + millisAfterNow(0) + u"_2"_s;
    // An entry's own id is trimmed and used without start or ordinal, and the number 0 is a valid
    // id. Otherwise the channel goes into a generated id. A null channel_id passes the choice on
    // to epg_id, but a blank one does not: it falls straight back to the default "ch" even though
    // epg_id holds "e1".
    const Case cases[] = {
        {u"\"id\":\" 17 \""_s, u"xtream_epg_17"_s, u"ch"_s},
        {u"\"id\":0"_s, u"xtream_epg_0"_s, u"ch"_s},
        {u"\"id\":\"\",\"channel_id\":\" c1 \""_s, u"xtream_epg_c1"_s + generated, u"c1"_s},
        {u"\"epg_id\":\"e1\""_s, u"xtream_epg_e1"_s + generated, u"e1"_s},
        {u"\"channel_id\":null,\"epg_id\":7"_s, u"xtream_epg_7"_s + generated, u"7"_s},
        {u"\"channel_id\":\"  \",\"epg_id\":\"e1\""_s, u"xtream_epg_ch"_s + generated, u"ch"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        // The entry without a title is skipped and takes no ordinal; the one before it takes the first.
        const EpgProgramListPtr programs =
            parse(listing({entry(-600, -300, u"Earlier"_s), u"{\"start_timestamp\":1,\"stop_timestamp\":2}"_s,
                           entry(0, 600, u"Now"_s, c.extra)}));
        // The generated ids end in _2 only if the entry without a title was left out of the count,
        // so the size is settled before the last programme is read.
        ASSERT_EQ(programs->size(), 2u);
        const EpgProgram &program = programs->back();
        EXPECT_EQ(program.id(), c.id);
        EXPECT_EQ(program.channelId(), c.channelId);
    }
}

TEST(XtreamShortGuideParseTest, GeneratedIdsCountAcceptedEntriesAndFloorTheStart) {
    // A start with a fraction of a millisecond is floored; the third accepted entry gets the ordinal 3.
    const EpgProgramListPtr programs = parse(listing({
        entry(0, 600, u"One"_s),
        u"{\"title\":\"bad\",\"start\":\"garbage\",\"end\":\"garbage\"}"_s,
        entry(600, 1200, u"Two"_s),
        u"{\"title\":\"Three\",\"start\":\"2025-03-01T12:30:00.0009Z\",\"end\":\"2025-03-01T13:00:00Z\"}"_s,
    }));
    // The entry with unreadable times is dropped without using an ordinal, which is why the fourth
    // one written is number 3. Its 0.0009 seconds are 900 microseconds, less than one millisecond,
    // so the id shows the plain half hour.
    ASSERT_EQ(programs->size(), 3u);
    EXPECT_EQ(programs->back().id(), u"xtream_epg_ch_"_s + millisAfterNow(1800) + u"_3"_s);
    // The label records which kind of time member was used, date text for the last entry and epoch
    // numbers for the first.
    EXPECT_EQ(programs->back().timestampSourceLabel(), EpgTimestampParser::datetimeStringLabel());
    EXPECT_EQ(programs->front().timestampSourceLabel(), EpgTimestampParser::unixEpochLabel());
}

TEST(XtreamShortGuideParseTest, DecodesTitlesAndDescriptions) {
    struct Case {
        QString members;
        std::optional<QString> title; // none: the entry is skipped
        std::optional<QString> description;
    };
    // Base64 text is decoded, ordinary text is only trimmed, and a numeric title is turned into
    // text. As with the channel ids, an empty description that is present hides desc, while null
    // lets it through. A blank or null title drops the whole entry.
    const Case cases[] = {
        {u"\"title\":\"SGVsbG8gV29ybGQ=\",\"desc\":\"Q29va2luZyBzaG93\""_s, u"Hello World"_s, u"Cooking show"_s},
        {u"\"title\":\" News \",\"description\":\"\",\"desc\":\"hidden\""_s, u"News"_s, std::nullopt},
        {u"\"title\":2024,\"description\":null,\"desc\":\" plain \""_s, u"2024"_s, u"plain"_s},
        {u"\"title\":\"   \""_s, std::nullopt, std::nullopt},
        {u"\"title\":\"\""_s, std::nullopt, std::nullopt},
        {u"\"title\":null"_s, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members.toStdString());
        const QString body = u"[{\"start_timestamp\":%1,\"stop_timestamp\":%2,%3}]"_s.arg(kNowSeconds)
                                 .arg(kNowSeconds + 600)
                                 .arg(c.members);
        const EpgProgramListPtr programs = parse(body);
        if (!c.title) {
            EXPECT_TRUE(programs->empty());
            // A skipped entry leaves nothing to inspect, and front() on an empty list would be
            // undefined.
            continue;
        }
        ASSERT_EQ(programs->size(), 1u);
        EXPECT_EQ(programs->front().title(), *c.title);
        EXPECT_EQ(programs->front().description(), c.description);
        EXPECT_EQ(programs->front().subtitle(), std::nullopt);
        EXPECT_EQ(programs->front().category(), std::nullopt);
    }
}

TEST(XtreamShortGuideParseTest, TimeMembersOfTheWrongTypeReadAsAbsent) {
    const QString start = u"2025-03-01 12:00:00"_s;
    const QString end = u"2025-03-01 12:30:00"_s;
    // A start or end that is not text counts as missing. The first entry still has its epoch pair;
    // the second is left without a start and is dropped. In the third the numeric end gives way to
    // the text in stop. In the last, twenty nines exceed a 64-bit integer and 1e300 does as well,
    // so the date strings are used instead.
    const EpgProgramListPtr programs = parse(
        u"["_s +
        QStringList{
            entry(0, 600, u"numeric start, epoch pair"_s, u"\"start\":1740830400,\"end\":true"_s),
            u"{\"title\":\"numeric start, no epochs\",\"start\":1740830400,\"end\":\"%1\"}"_s.arg(end),
            u"{\"title\":\"numeric end, text stop\",\"start\":\"%1\",\"end\":5,\"stop\":\"%2\"}"_s.arg(start, end),
            u"{\"title\":\"object times\",\"start\":{\"t\":1},\"stop\":[1]}"_s,
            u"{\"title\":\"epoch out of range\",\"start_timestamp\":\"99999999999999999999\","
            u"\"stop_timestamp\":1e300,\"start\":\"%1\",\"end\":\"%2\"}"_s.arg(start, end),
        }
            .join(u',') +
        u"]"_s);
    EXPECT_EQ(titlesOf(programs),
              (QStringList{u"numeric start, epoch pair"_s, u"numeric end, text stop"_s, u"epoch out of range"_s}));
    // Whichever source was chosen, its original text is kept with the programme.
    EXPECT_EQ(programs->at(0).rawStartText(), QString::number(kNowSeconds));
    EXPECT_EQ(programs->at(1).rawEndText(), end);
    EXPECT_EQ(programs->at(2).timestampSourceLabel(), EpgTimestampParser::datetimeStringLabel());
}

// The fixed name "One" is what the log lines and failure messages below quote.
Channel liveChannel(const QString &id, const QString &streamUrl, std::optional<QString> tvgId = std::nullopt) {
    return Channel(Channel::Fields{.id = id, .name = u"One"_s, .streamUrl = streamUrl, .tvgId = std::move(tvgId)});
}

class XtreamShortGuideFetchTest : public ::testing::Test {
protected:
    // The password is given with spaces around it; the request expected further down contains it
    // trimmed.
    XtreamCredentials credentials() const {
        return {api.serverUrl(), u"guideUser"_s, u" guideSecret "_s, XtreamStreamFormat::mpegTs};
    }
    // The id carries stream id 42, which the requests must then contain.
    Channel channel(std::optional<QString> tvgId = std::nullopt) const {
        return liveChannel(u"xtream_live_42"_s, api.serverUrl() + u"/live/guideUser/guideSecret/42.ts"_s,
                           std::move(tvgId));
    }

    // Builds a new guide from the current settings and token on each call, so a test may change
    // either between fetches. The guide is a local object and has to outlive the task, which holds
    // because runTask returns only with the result.
    EpgProgramListPtr fetch(Channel target, XtreamCredentials typed) {
        const XtreamShortGuide guide(logger, settings);
        return runTask(guide.fetchChannelEpg(std::move(target), std::move(typed), token),
                       nimbral::testing::kPatientWait);
    }
    EpgProgramListPtr fetch() { return fetch(channel(), credentials()); }

    // Returns a copy of the expected exception for closer checks. An exception of another type
    // passes through and fails the test, and a fetch that succeeds ends in the logic_error, thrown
    // outside the try block so that the handler cannot mistake it for the awaited failure.
    template <typename Exception> Exception fetchFailure(XtreamCredentials typed) {
        try {
            fetch(channel(), std::move(typed));
        } catch (const Exception &e) {
            return e;
        }
        throw std::logic_error("the fetch did not fail as expected");
    }
    template <typename Exception> Exception fetchFailure() { return fetchFailure<Exception>(credentials()); }

    // Leaves out other levels, so warnings do not disturb the exact comparison of the load
    // messages.
    QStringList infoLines() const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries())
            if (entry.level() == LogLevel::info) lines << entry.tag() + u": "_s + entry.message();
        return lines;
    }

    MockPlayerApi api;
    SafeLogger logger{std::nullopt, false};
    // The time limit is short because several tests wait for it to run out on a silent server. The
    // clock stands at kNow, so entries built from offsets keep their age however late the test
    // runs.
    XtreamShortGuideSettings settings{.requestTimeout = 300ms, .clock = std::make_shared<FakeClock>(kNow)};
    std::shared_ptr<OperationToken> token = std::make_shared<OperationToken>(1);
};

TEST_F(XtreamShortGuideFetchTest, ChannelWithoutStreamIdMakesNoRequest) {
    // With an unusable server address the fetch would throw once it got as far as checking it.
    // Getting an empty list instead shows that the channel is examined first, and a prefix
    // followed by just a space holds no stream id.
    XtreamCredentials invalid = credentials();
    invalid.serverUrl = u""_s;
    for (const Channel &target : {liveChannel(u"m3u_1"_s, u"http://tv.example/live/news.m3u8"_s),
                                  liveChannel(u"xtream_live_ "_s, u"http://tv.example/"_s)}) {
        SCOPED_TRACE(target.id().toStdString());
        EXPECT_TRUE(fetch(target, invalid)->empty());
    }
    EXPECT_TRUE(api.server.requests().isEmpty());
}

TEST_F(XtreamShortGuideFetchTest, TheFullTableAnswersFirst) {
    api.reply(u"get_simple_data_table"_s, listing({entry(0, 600, u"Now"_s)}).toUtf8());

    const EpgProgramListPtr programs = fetch();

    EXPECT_EQ(titlesOf(programs), QStringList{u"Now"_s});
    // One programme is enough for the table to settle the matter, so the short guide is not
    // requested.
    EXPECT_EQ(api.actions(), QStringList{u"get_simple_data_table"_s});
    EXPECT_EQ(api.server.requests().front().target,
              "/player_api.php?username=guideUser&password=guideSecret&action=get_simple_data_table&stream_id=42");
    EXPECT_EQ(infoLines(), QStringList{u"XtreamClient: Loaded 1 EPG program(s) via get_simple_data_table for \"One\" "
                                       u"(stream_id=42)"_s});
}

// What the guide shows is cut where it is read, before repeats are compared, and the log says so once.
TEST_F(XtreamShortGuideFetchTest, AHostileGuideIsCutWhereItIsReadAndTheLogSaysWhatWentOnce) {
    // The two titles agree in 1,048,576 letters and differ in the final one, which lies beyond the
    // cut. They become equal only if cutting comes before the comparison of repeats.
    const QByteArray megabyte(1024 * 1024, 'N');
    const auto base64 = [](const QByteArray &plain) { return QString::fromLatin1(plain.toBase64()); };
    api.reply(
        u"get_simple_data_table"_s,
        listing({entry(0, 600, base64(megabyte + "A"), u"\"description\":\""_s + base64(QByteArray(5000, 'd')) + u'"'),
                 entry(0, 600, base64(megabyte + "B"))})
            .toUtf8());

    const EpgProgramListPtr programs = fetch();

    ASSERT_EQ(programs->size(), 1u); // the two alike up to the cut are one
    const QString cut = text::boundForDisplay(QString::fromLatin1(megabyte), text::kShownNameLimit);
    EXPECT_TRUE(programs->front().title() == cut);
    // 5000 letters are cut to 4000, and an ellipsis is added after them.
    EXPECT_TRUE(programs->front().description() == QString(4000, u'd') + u'\u2026');
    QStringList warnings;
    for (const SafeLogEntry &logged : logger.entries())
        if (logged.level() == LogLevel::warning) warnings << logged.tag() + u": "_s + logged.message();
    // Three texts were cut: both titles and the single description. The title of the programme
    // later dropped as a repeat is counted too, and the total is reported in one line.
    EXPECT_EQ(warnings, QStringList{u"XtreamClient: Channel EPG (One): cut 3 text(s) to their length bound."_s});
}

TEST_F(XtreamShortGuideFetchTest, AnEmptyTableFallsBackToTheShortGuide) {
    // An empty table is a valid answer but not the final one. When the short guide is empty as
    // well, the fetch succeeds with no programmes and the log names the request that came last.
    api.reply(u"get_simple_data_table"_s, R"({"epg_listings":[]})");
    api.reply(u"get_short_epg"_s, R"({"epg_listings":[]})");

    EXPECT_TRUE(fetch()->empty());

    EXPECT_EQ(api.actions(), (QStringList{u"get_simple_data_table"_s, u"get_short_epg"_s}));
    EXPECT_EQ(api.server.requests().last().target,
              "/player_api.php?username=guideUser&password=guideSecret&action=get_short_epg&stream_id=42&limit=24");
    EXPECT_EQ(infoLines(),
              QStringList{u"XtreamClient: Loaded 0 EPG program(s) via get_short_epg for \"One\" (stream_id=42)"_s});
}

TEST_F(XtreamShortGuideFetchTest, ProgrammesBelongToTheChannelsGuideId) {
    struct Case {
        std::optional<QString> tvgId;
        QString channelId;
    };
    // An empty guide id still counts as given and is used as it is, which leaves nothing between
    // the two underscores of the generated id. Only when it is absent does the stream id 42 take
    // its place.
    const Case cases[] = {{u"one.example"_s, u"one.example"_s}, {u""_s, u""_s}, {std::nullopt, u"42"_s}};
    api.reply(u"get_simple_data_table"_s, listing({entry(0, 600, u"Now"_s)}).toUtf8());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channelId.toStdString());
        const EpgProgramListPtr programs = fetch(channel(c.tvgId), credentials());
        ASSERT_EQ(programs->size(), 1u);
        EXPECT_EQ(programs->front().channelId(), c.channelId);
        EXPECT_EQ(programs->front().id(), u"xtream_epg_"_s + c.channelId + u'_' + millisAfterNow(0) + u"_1"_s);
    }
}

TEST_F(XtreamShortGuideFetchTest, ChoosesWhichFailureToReport) {
    const ScriptedResponse serverError = MockPlayerApi::json("{}", 500);
    // Announces a body, then hangs up: a transport failure, not one the provider explains.
    ScriptedResponse cutOff = MockPlayerApi::json("{}");
    // The head promises 100 bytes and the connection closes before they arrive.
    cutOff.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("100")));
    cutOff.closeAfterHead = true;
    struct Case {
        const char *label;
        ScriptedResponse table;
        ScriptedResponse shortGuide;
        QString title;
        QString message;
    };
    // A failure the provider explains is reported in preference to a time-out, whichever attempt
    // it came from; "Short EPG" and "Channel EPG" in the message tell the two apart. Malformed
    // JSON ranks as such a failure too. If neither attempt got a proper answer, the first one's
    // time-out is reported and not the later broken connection.
    const Case cases[] = {
        {"time-out, then the provider's failure", MockPlayerApi::silent(), serverError,
         u"Xtream Server Error (HTTP 500)"_s,
         u"The server returned HTTP 500 while requesting Short EPG ("_s + isolated(u"One"_s) + u")."_s},
        {"the provider's failure, then a time-out", serverError, MockPlayerApi::silent(),
         u"Xtream Server Error (HTTP 500)"_s,
         u"The server returned HTTP 500 while requesting Channel EPG ("_s + isolated(u"One"_s) + u")."_s},
        {"an undecodable table, then a time-out", MockPlayerApi::json("{"), MockPlayerApi::silent(),
         u"Invalid EPG Response"_s, u"The server returned malformed JSON for the TV Guide."_s},
        {"no answer to either", MockPlayerApi::silent(), cutOff, u"EPG Request Failed"_s,
         u"Request timed out waiting for server response."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Both actions are scripted anew for each case, since every fetch here goes through the
        // table and then the short guide.
        api.script(u"get_simple_data_table"_s, {c.table});
        api.script(u"get_short_epg"_s, {c.shortGuide});
        const XtreamException failure = fetchFailure<XtreamException>();
        EXPECT_EQ(failure.title(), c.title);
        EXPECT_EQ(failure.message(), c.message);
    }

    // The provider's channel name goes into the sentence isolated, an override in it closed inside.
    api.script(u"get_simple_data_table"_s, {serverError});
    // With two failures of equal standing the first is reported, hence "Channel EPG" in the
    // expected message.
    api.script(u"get_short_epg"_s, {serverError});
    const Channel overridden(
        Channel::Fields{.id = u"xtream_live_42"_s, .name = u"\u202EenO"_s, .streamUrl = channel().streamUrl()});
    try {
        fetch(overridden, credentials());
        ADD_FAILURE() << "the fetch did not fail";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.message(), u"The server returned HTTP 500 while requesting Channel EPG ("_s +
                                   isolated(u"\u202EenO\u202C"_s) + u")."_s);
    }
}

// A guide table cut short is a failed first attempt, not a guide: the short guide is asked next.
TEST_F(XtreamShortGuideFetchTest, ACutReplyIsAFailedAttempt) {
    // Both cut replies carry a complete listing before cutting, so a programme titled "Cut" or
    // "Cut too" in the result would mean that a partial body had been accepted.
    const ScriptedResponse cutTable =
        testing::cutByLength(MockPlayerApi::json(listing({entry(0, 600, u"Cut"_s)}).toUtf8()), 4000);
    const ScriptedResponse cutGuide =
        testing::cutBeforeLastChunk(MockPlayerApi::json(listing({entry(0, 600, u"Cut too"_s)}).toUtf8()));

    api.script(u"get_simple_data_table"_s, {cutTable});
    api.reply(u"get_short_epg"_s, listing({entry(0, 600, u"Short"_s)}).toUtf8());
    EXPECT_EQ(titlesOf(fetch()), QStringList{u"Short"_s});

    // Now the fallback is cut off as well, and the caller must get a failure instead of an empty
    // guide.
    api.script(u"get_short_epg"_s, {cutGuide});
    const XtreamException failure = fetchFailure<XtreamException>();
    EXPECT_EQ(failure.title(), u"EPG Request Failed"_s);
    EXPECT_EQ(failure.message(), u"Connection closed before the end of the response"_s);
}

TEST_F(XtreamShortGuideFetchTest, AFailedTableIsNotReportedWhenTheShortGuideAnswers) {
    // An HTTP 500 from the table is dropped once the second request brings programmes; the caller
    // sees a plain success.
    api.script(u"get_simple_data_table"_s, {MockPlayerApi::json("{}", 500)});
    api.reply(u"get_short_epg"_s, listing({entry(0, 600, u"Short"_s)}).toUtf8());
    EXPECT_EQ(titlesOf(fetch()), QStringList{u"Short"_s});
}

TEST_F(XtreamShortGuideFetchTest, InvalidServerFailsBeforeAnyRequest) {
    XtreamCredentials typed = credentials();
    // This channel does have a stream id, so unlike the channels without one it gets as far as the
    // address check, which must throw before anything is sent.
    typed.serverUrl = u"not a server"_s;
    const XtreamException failure = fetchFailure<XtreamException>(typed);
    EXPECT_EQ(failure.title(), u"Invalid Xtream Server URL"_s);
    EXPECT_EQ(failure.message(), u"Cannot fetch channel guide without a valid server URL."_s);
    EXPECT_TRUE(api.server.requests().isEmpty());
}

TEST_F(XtreamShortGuideFetchTest, CancellationEndsTheFetchWithoutTheFallback) {
    // Cancelled before the start: the exception must come without a single request.
    token->cancel();
    fetchFailure<OperationCanceledException>();
    EXPECT_TRUE(api.server.requests().isEmpty());

    // A cancelled token cannot serve for the second half, so a new one is put in place. The limit
    // rises from 300ms to 10s so that the cancellation, not the time-out, is what ends the silent
    // request.
    token = std::make_shared<OperationToken>(2);
    settings.requestTimeout = 10s;
    api.script(u"get_simple_data_table"_s, {MockPlayerApi::silent()});
    // The callback holds its own copy of the shared pointer, which keeps this token alive
    // independently of the fixture member. Cancelling on arrival hits the fetch while it waits for
    // the table.
    api.server.onRequest = [token = token](const testing::RecordedRequest &) { token->cancel(); };
    fetchFailure<OperationCanceledException>();
    // Cancellation must not be treated as a failed first attempt, which would have led on to
    // get_short_epg.
    EXPECT_EQ(api.actions(), QStringList{u"get_simple_data_table"_s});
}

} // namespace
} // namespace nimbral
